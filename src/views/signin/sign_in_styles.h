#pragma once

#include "views/theme/control_styles.h"
#include "views/theme/form_styles.h"

#include <QColor>
#include <QFont>

// The looks of the sign-in screen and its brand panel.

//! The serif of the brand texts, from the bundled fonts.
struct BrandFonts
{
    QFont heading;
    QFont headingItalic;
};

//! The sign-in screen: the form column, its fields, the error banner and the button.
struct SignInStyle
{
    QColor background;
    QColor rule;
    QColor ink;
    QColor text2;
    QColor muted;
    QColor brand;
    QColor onBrand;
    QColor focusRing;         // muted at 25 %
    QColor errorFill;         // stRed at 10 %
    QColor errorBorder;       // stRed at 30 %
    QFont wordmark;
    qreal wordmarkSpacing = -0.6;
    QFont kicker;             // monospaced
    QFont title;
    QFont subtitle;
    QFont label;
    QFont error;
    QFont signUp;
    int wideFrom = 1024;      // the screen's width at which the brand panel shows
    qreal columnDivisor = 2.1;
    int markSize = 24;
    int logoSpacing = 10;
    int logoInset = 84;
    int logoRowHeight = 46;
    int formMaxWidth = 380;
    int formPaddingX = 24;
    int formPaddingY = 64;
    int blockSpacing = 32;
    int headingSpacing = 8;
    int kickerBelow = 16;
    int fieldsSpacing = 16;
    int groupSpacing = 6;
    int errorPaddingX = 12;
    int errorPaddingY = 8;
    qreal errorRadius = 6;
    int buttonTop = 4;
    qreal ringWidth = 3;
    qreal ringGrow = 2;
    int signUpSpacing = 4;
    FieldStyle input;
    LinkButtonStyle forgotLink;
    LinkButtonStyle signUpLink; // under a brand bar
    PushButtonStyle submit;   // full width, an arrow after the label while idle
};

//! The brand half of the wide sign-in screen.
struct BrandPanelStyle
{
    QColor fill;              // side
    QColor grid;              // line at 60 %
    QColor glowCentre;        // brand at 28 %
    QColor glowMiddle;        // brand at 10 %
    QColor glowEdge;          // clear
    QColor rule;
    QColor ink;
    QColor text2;
    QColor muted;
    QColor brand;
    QColor onBrand;
    QFont kicker;             // monospaced
    qreal kickerSpacing = 0.85;
    QFont headline;
    QFont headlineItalic;
    QFont number;             // monospaced
    QFont stepTitle;
    QFont stepText;
    QFont footer;             // monospaced
    int footerLeading = 5;
    int headlineSize = 64;
    // Measures of the headline as fractions of its size.
    qreal headlineOverlap = 0.2;
    qreal headlineTracking = -0.03;
    qreal barRadius = 0.12;
    qreal barTop = 0.18;
    qreal barHeight = 0.74;
    qreal slant = -0.105;
    qreal slantShift = 0.06;
    int highlightPadding = 8;
    int italicPull = 4;
    int padding = 56;
    int spacing = 40;
    int innerSpacing = 32;
    int maxTextWidth = 540;
    int stepPaddingY = 14;
    int stepSpacing = 12;
    int numberWidth = 32;
    int titleWidth = 88;
    int gridStep = 48;
    int glowSize = 660;
    int glowInset = 70;       // the glow's centre from the top and right edges
};

//! The sign-in area's looks, built from the colour tokens of one appearance. Widgets
//! reach them through `Theme::area<SignInStyles>()`.
struct SignInStyles
{
    SignInStyle form;
    BrandPanelStyle panel;
    BrandFonts brand;

    static SignInStyles build(Appearance appearance);
};
