#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>

//! What one editor tab of a project desk shows: the role home, a file of the tree
//! by id, or a planning view by name. Picks are equal when the kind is the same and,
//! for files and views, the texts are equal (case-sensitive).
class ProjectPick
{
public:
    enum class Kind { home, file, view };

    static ProjectPick home() { return ProjectPick(Kind::home, QString()); }
    static ProjectPick file(const QString &id) { return ProjectPick(Kind::file, id); }
    static ProjectPick view(const QString &name) { return ProjectPick(Kind::view, name); }

    Kind kind() const { return m_kind; }
    //! The file id or view name; empty for home.
    const QString &text() const { return m_text; }

    friend bool operator==(const ProjectPick &, const ProjectPick &) = default;

private:
    ProjectPick(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind;
    QString m_text;
};

inline size_t qHash(const ProjectPick &pick, size_t seed = 0)
{
    return qHashMulti(seed, int(pick.kind()), pick.text());
}

template<>
struct std::hash<ProjectPick>
{
    size_t operator()(const ProjectPick &pick) const noexcept { return qHash(pick); }
};

//! The action that opens a file of the open project by id. The project desk hands
//! its own to the views it hosts; a default one, outside a desk, does nothing.
class OpenFile
{
public:
    OpenFile() = default;
    explicit OpenFile(std::function<void(const QString &fileId)> action) : m_action(std::move(action)) {}

    void operator()(const QString &fileId) const
    {
        if (m_action)
            m_action(fileId);
    }

private:
    std::function<void(const QString &)> m_action;
};
