#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <utility>

//! The navigation a project desk hands to the views it hosts: open a file by id, show a
//! view by name ("backlog", "sprints", "roadmap", "board", "coding"), open the chat with
//! an optional prompt. A default one, outside a desk, does nothing.
class HomeNav
{
public:
    using Open = std::function<void(const QString &fileId)>;
    using Show = std::function<void(const QString &name)>;
    using Chat = std::function<void(const std::optional<QString> &prompt)>;

    HomeNav() = default;
    HomeNav(Open open, Show show, Chat chat)
        : m_open(std::move(open)), m_show(std::move(show)), m_chat(std::move(chat))
    {
    }

    void open(const QString &fileId) const
    {
        if (m_open)
            m_open(fileId);
    }
    void show(const QString &name) const
    {
        if (m_show)
            m_show(name);
    }
    void chat(const std::optional<QString> &prompt = std::nullopt) const
    {
        if (m_chat)
            m_chat(prompt);
    }

private:
    Open m_open;
    Show m_show;
    Chat m_chat;
};
