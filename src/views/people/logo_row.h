#pragma once

#include <QString>

class LinkButton;
class PushButton;
class QWidget;
struct LinkButtonStyle;
struct Styles;

//! The buttons of a logo's row; null where not shown.
struct LogoButtons
{
    PushButton *upload = nullptr;
    LinkButton *remove = nullptr;
};

//! Refills \a box with a settings sheet's logo row: \a tile (new, without a parent), 14
//! before "Logo" and, for one
//! who \a mayChange it, Upload (Replace once \a hasLogo) and, with a logo, Remove in
//! \a removeLink; for others \a whoMay, muted. The caller connects the buttons.
LogoButtons fillLogoRow(QWidget *box, QWidget *tile, bool hasLogo, bool mayChange, const QString &whoMay,
                        const Styles &styles, const LinkButtonStyle &removeLink);
