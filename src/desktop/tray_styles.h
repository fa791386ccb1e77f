#pragma once

#include "views/controls/composer_box.h"
#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>

//! The looks of the tray's panel and the Ask window, built from the tokens of one appearance.
struct TrayStyles
{
    Tokens colors;
    QColor surface;
    QColor ink;
    QColor secondary;
    QColor line;
    QColor waiting;     // the header's count
    QColor error;
    QColor rowHover;    // a draft under the pointer
    QColor menuHover;   // a command under the pointer
    QColor fieldFill;   // behind the question and the dictation row
    QColor brandText;
    QColor sent;
    QFont headline;
    QFont callout;
    QFont calloutMedium;
    QFont caption;
    QFont captionStrong;
    QFont body;
    ComposerBoxStyle question; // the Ask window's field and its box, which has no outline
    int width = 360;
    int listHeight = 380;   // the most the drafts take before they scroll
    int padding = 12;
    int markSize = 20;
    int tileSize = 28;
    int symbolWidth = 18;
    qreal draftRadius = 8;
    qreal menuRadius = 6;
    int askPadding = 16;
    int askMark = 22;
    int pickerWidth = 380;
    qreal fieldRadius = 12;
    int fieldPadding = 12;
    int questionLines = 8;

    static TrayStyles build(Appearance appearance);
};
