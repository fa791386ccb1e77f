#pragma once

#include "views/theme/tokens.h"

#include <QObject>
#include <QPalette>

#include <optional>

class QDBusVariant;

//! The desktop's light or dark preference, which the "system" theme follows.
class DesktopAppearance : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Appearance appearance() const { return m_appearance; }

Q_SIGNALS:
    void appearanceChanged(Appearance appearance);

protected:
    void setAppearance(Appearance appearance);

private:
    Appearance m_appearance = Appearance::light;
};

//! Follows the freedesktop portal's org.freedesktop.appearance color-scheme over the
//! session bus. Where the portal is missing or states no preference, the desktop's
//! own palette decides: pass it before the application's palette is replaced.
class PortalAppearance : public DesktopAppearance
{
    Q_OBJECT
public:
    explicit PortalAppearance(const QPalette &desktopPalette, QObject *parent = nullptr);

    //! The portal's value: 1 prefers dark, 2 prefers light, anything else no preference.
    static std::optional<Appearance> fromColorScheme(uint scheme);
    //! Dark when the palette's window is darker than its text.
    static Appearance fromPalette(const QPalette &palette);

private Q_SLOTS:
    void settingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void apply(const QVariant &value);

    Appearance m_fallback;
};
