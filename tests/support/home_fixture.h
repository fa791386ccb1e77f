#pragma once

// What the role-home tests share: settings and caches in places of their own, the
// theme, the desk's navigation log, the demo server with one person signed in, a home's
// context, and pictures of a home light and dark when VANTOLY_GRABS names a folder.
// Header-only.

#include "core/backend/image_cache.h"
#include "views/homes/frame/home_context.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"

#include "demo_session.h"
#include "nav_log.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace TestSupport {

class HomeFixture
{
public:
    //! Whether the homes' avatars load their pictures or keep to initials.
    enum class Pictures { none, loaded };

    explicit HomeFixture(Pictures pictures = Pictures::none)
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        m_theme = std::make_unique<Theme>(&m_desktop);
        if (pictures == Pictures::loaded)
            m_images = std::make_unique<ImageCache>(&m_network);
    }
    ~HomeFixture() { QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).removeRecursively(); }

    //! The demo server, started on the first call; the agent answers at `site`, or at the
    //! local server itself when none is given.
    DemoSession &startDemo(const QUrl &site = {})
    {
        if (!m_demo)
            m_demo = std::make_unique<DemoSession>(site);
        return *m_demo;
    }
    //! The demo server once started.
    DemoSession &demo() const { return *m_demo; }

    Theme &theme() const { return *m_theme; }

    //! The context of a home of `model`, for the person signed in to the demo or for `account`.
    Homes::Context context(ProjectModel &model) { return context(model, m_demo->account()); }
    Homes::Context context(ProjectModel &model, Account &account)
    {
        return Homes::Context{model, account, nav.nav(), *m_theme, m_images.get()};
    }

    //! Whether grab() keeps pictures.
    static bool grabbing() { return !qEnvironmentVariableIsEmpty("VANTOLY_GRABS"); }

    //! Keeps pictures of `widget`, light and dark, as <name>-<light|dark>-<width>.png at
    //! each of `widths`; at its own size, as <name>-<light|dark>.png, without any. Each
    //! width is `height` high (the widget's own height when 0), or the widget's height
    //! for that width when it has one. VANTOLY_GRAB_WIDTHS ("1000,1320") replaces the
    //! widths, so every home can be compared at the same ones.
    void grab(QWidget &widget, const QString &name, QList<int> widths = {}, int height = 0)
    {
        if (!grabbing())
            return;
        if (const QString listed = qEnvironmentVariable("VANTOLY_GRAB_WIDTHS"); !listed.isEmpty()) {
            widths.clear();
            for (const QString &width : listed.split(QLatin1Char(','), Qt::SkipEmptyParts))
                widths.append(width.trimmed().toInt());
        }
        const QDir folder(qEnvironmentVariable("VANTOLY_GRABS"));
        folder.mkpath(QStringLiteral("."));
        for (const QString &setting : {QStringLiteral("light"), QStringLiteral("dark")}) {
            m_theme->setSetting(setting);
            if (widths.isEmpty()) {
                QTest::qWait(settleMs);
                widget.grab().save(folder.filePath(QStringLiteral("%1-%2.png").arg(name, setting)));
            }
            for (const int width : widths) {
                widget.resize(width, height > 0 ? height : widget.height());
                QTest::qWait(settleMs);
                if (const int fitting = widget.heightForWidth(width); fitting > 0) {
                    widget.resize(width, fitting);
                    QTest::qWait(settleMs);
                }
                widget.grab().save(folder.filePath(QStringLiteral("%1-%2-%3.png").arg(name, setting).arg(width)));
            }
        }
        m_theme->setSetting(QStringLiteral("light"));
    }

    NavLog nav;

private:
    //! Long enough for layouts to settle and short animations to end before a picture.
    static constexpr int settleMs = 600;

    QTemporaryDir m_settings;
    DesktopAppearance m_desktop;
    std::unique_ptr<Theme> m_theme;
    QNetworkAccessManager m_network;
    std::unique_ptr<ImageCache> m_images;
    //! Last, so that it goes first: the account stops watching before anything else ends.
    std::unique_ptr<DemoSession> m_demo;
};

} // namespace TestSupport
