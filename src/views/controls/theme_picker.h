#pragma once

#include <QMenu>

class QActionGroup;
class Theme;

//! The "Theme" submenu: "Match system", "Light" and "Dark", the stored choice checked
//! (none when the stored text is none of the three). Picking one stores it at once.
class ThemePicker : public QMenu
{
    Q_OBJECT
public:
    //! `theme` must outlive the menu.
    explicit ThemePicker(Theme *theme, QWidget *parent = nullptr);

private:
    void refresh();

    Theme *m_theme;
    QActionGroup *m_group;
};
