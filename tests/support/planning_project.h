#pragma once

// The story project with a theme, for the tests of the planning pages; project() starts
// each test in a fresh project with its story files and its facts. Header-only, so only
// tests that link the views use it.

#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "story_project.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace TestSupport {

class PlanningProject : public StoryProject
{
public:
    PlanningProject()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path());
        m_theme = std::make_unique<Theme>(&m_desktop);
    }

    Theme &theme() { return *m_theme; }

    //! A new project with story files (id → story metadata; each named after its key)
    //! and \a facts.
    void project(const QList<std::pair<QString, QJsonObject>> &stories, const QJsonObject &facts)
    {
        renew();
        QJsonArray files;
        for (const auto &[id, story] : stories)
            files.append(storyFile(id, story));
        server().insertRows(QStringLiteral("files"), files);
        await(Backend::db().execute(Hosted::Query(QStringLiteral("projects"))
                                        .update({{"facts", facts}})
                                        .eq(QStringLiteral("id"), projectId())));
    }

    QJsonObject serverFacts() const
    {
        const QJsonArray rows = await(Backend::db().execute(
            Hosted::Query(QStringLiteral("projects")).select(QStringLiteral("facts")).eq(QStringLiteral("id"), projectId())));
        return rows.first()[QLatin1String("facts")].toObject();
    }

private:
    QTemporaryDir m_folder;
    DesktopAppearance m_desktop;
    std::unique_ptr<Theme> m_theme;
};

} // namespace TestSupport
