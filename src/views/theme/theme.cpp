/*
 * Combines the stored choice with the desktop's appearance and keeps the styles in step with the
 * result. A new choice and a change on the desktop both end in update(), which does work only when
 * the resolved appearance really differs.
 */
#include "views/theme/theme.h"

#include "views/theme/desktop_appearance.h"

#include <QApplication>
#include <QSettings>
#include <QStyleFactory>

namespace {

const QString settingKey = QStringLiteral("theme");
const QString systemSetting = QStringLiteral("system");

// Palette and style belong to QApplication, so under a plain QCoreApplication, or with no
// application at all, this does nothing.
void applyToApplication(const QPalette &palette)
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setPalette(palette);
}

} // namespace

// The initialisers rely on the declaration order of the members: m_setting has to be read before
// m_styles is built from it.
Theme::Theme(DesktopAppearance *desktop, QObject *parent)
    : QObject(parent)
    , m_desktop(desktop)
    , m_setting(QSettings().value(settingKey, systemSetting).toString())
    , m_styles(Styles::build(appearanceFor(m_setting, desktop->appearance())))
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    applyToApplication(m_styles.palette);
    connect(m_desktop, &DesktopAppearance::appearanceChanged, this, &Theme::update);
}

void Theme::setSetting(const QString &setting)
{
    // Written every time: another instance may have stored another choice meanwhile.
    QSettings().setValue(settingKey, setting);
    if (m_setting == setting)
        return;
    m_setting = setting;
    // Sent even if the look stays the same, as when going from "system" on a dark desktop to
    // "dark". Listeners still see the old appearance, since update() runs afterwards.
    Q_EMIT settingChanged(m_setting);
    update();
}

Appearance Theme::appearanceFor(const QString &setting, Appearance desktop)
{
    if (setting == QLatin1String("light"))
        return Appearance::light;
    if (setting == QLatin1String("dark"))
        return Appearance::dark;
    return desktop;
}

void Theme::update()
{
    const Appearance next = appearanceFor(m_setting, m_desktop->appearance());
    if (next == appearance())
        return;
    // The core styles and the areas are rebuilt before the palette is applied, because setting it
    // sends palette change events and widgets restyle themselves on those through their
    // references. In another order they would pick up the old colours.
    m_styles = Styles::build(next);
    for (const auto &entry : m_areas)
        entry.second->build(next);
    applyToApplication(m_styles.palette);
    Q_EMIT appearanceChanged(next);
}
