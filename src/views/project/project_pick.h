#pragma once

#include <QHashFunctions>
#include <QString>

#include <functional>
#include <optional>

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

    //! The pick as one text for the settings: "home", "file:<id>" or "view:<name>".
    QString key() const
    {
        switch (m_kind) {
        case Kind::home:
            return QStringLiteral("home");
        case Kind::file:
            return QStringLiteral("file:") + m_text;
        case Kind::view:
            return QStringLiteral("view:") + m_text;
        }
        return {};
    }
    //! The pick key() wrote; nothing for any other text.
    static std::optional<ProjectPick> fromKey(const QString &key)
    {
        if (key == QLatin1String("home"))
            return home();
        if (key.startsWith(QLatin1String("file:")) && key.size() > 5)
            return file(key.mid(5));
        if (key.startsWith(QLatin1String("view:")) && key.size() > 5)
            return view(key.mid(5));
        return std::nullopt;
    }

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
