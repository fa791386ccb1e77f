#pragma once

#include "views/controls/composer_box.h"
#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>

//! The looks of the coding views: the implement control, the start sheet, the session
//! panel, the Coding page and its setup form.
struct CodingStyle
{
    QColor bg, panel, hover, line, lineStrong, ink, text2, muted, brand, onBrand, brandText;
    QColor green, red, amber;
    QFont body;       //!< 13
    QFont bodyMedium; //!< 13 medium
    QFont small;      //!< 12
    QFont smallMedium; //!< 12 medium
    QFont control;    //!< 12.5 medium: the control's and the links' labels
    QFont note;       //!< 12.5
    QFont hint;       //!< 11.5: a hint or failure under a control
    QFont mono;       //!< 11.5 monospaced
    QFont keyMono;    //!< 12 medium monospaced
    QFont branch;     //!< 12 monospaced, a branch's name
    QFont title;      //!< 22 semibold, the page's title
    QFont section;    //!< 15 semibold
    QFont caps;       //!< 11, the groups' titles
    int controlHeight = 28;
    int controlRadius = 7;
    int panelRadius = 8;
    int cardRadius = 12;
    ComposerBoxStyle composer;  //!< the session panel's composer: 13, in a box rounded by 8
    FieldStyle composerField;   //!< its field, 4 above and below

    static CodingStyle build(const Tokens &colors);
};
