#pragma once

#include "views/theme/styles.h"

#include <QObject>
#include <QString>

class DesktopAppearance;

//! The user's theme choice (setting `theme`: "system", "light" or "dark") and the
//! styles of the appearance it gives. Any other stored text counts as "system", which
//! follows the desktop. Applies the Fusion style and the tokens' palette to the
//! application, when there is a QApplication, at once and on every change.
class Theme : public QObject
{
    Q_OBJECT
public:
    //! `desktop` must outlive the theme.
    explicit Theme(DesktopAppearance *desktop, QObject *parent = nullptr);

    QString setting() const { return m_setting; }
    //! Stores the choice in the settings at once.
    void setSetting(const QString &setting);

    Appearance appearance() const { return m_styles.colors.appearance(); }
    //! Rebuilt in place when the appearance changes: references into it stay valid.
    const Styles &styles() const { return m_styles; }

    static Appearance appearanceFor(const QString &setting, Appearance desktop);

Q_SIGNALS:
    void settingChanged(const QString &setting);
    //! After the styles and the application's palette changed.
    void appearanceChanged(Appearance appearance);

private:
    void update();

    DesktopAppearance *m_desktop;
    QString m_setting;
    Styles m_styles;
};
