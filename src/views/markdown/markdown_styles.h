#pragma once

#include "views/markdown/doc_scale.h"
#include "views/theme/control_styles.h"

#include <QColor>
#include <QFont>

#include <array>

//! What differs between the two sizes markdown is drawn at.
struct MarkdownScaleStyle
{
    int blockSpacing;             // between top-level blocks
    std::array<QFont, 6> heading; // by level
    std::array<int, 6> headingAbove;
    bool headingRule;             // under levels 1 and 2
    QFont paragraph;
    QColor paragraphColor;
    qreal lineSpacing;            // extra, between the lines of a paragraph
    QFont bullet;
    QFont code;                   // code blocks
    QFont cell;                   // table cells; the header row is semibold
    QColor tableFade;
    bool tableFill;               // tables stretch to the width they are given
};

//! The looks of rendered markdown, built from the colour tokens of one appearance.
struct MarkdownStyles
{
    Tokens colors;
    QColor secondary;             // quote bars, numbers, open task boxes
    QColor secondaryFill;         // the quote bar: secondary at 35 %
    QFont fallback;               // blocks shown as their markdown source
    QFont html;                   // raw HTML blocks, monospaced
    QColor cardOutline;           // design cards: secondary at 25 %
    QColor cardBar;
    QFont cardFont;
    PushButtonStyle cardButton;
    MarkdownScaleStyle doc;
    MarkdownScaleStyle chat;
    // headings
    int headingSpacing = 10;      // between the text and its rule
    int rule = 1;
    // quotes
    int quoteBar = 3;
    qreal quoteBarRadius = 1.5;
    int quoteSpacing = 12;
    int quoteBlockSpacing = 10;
    // lists
    int listSpacing = 8;
    int listIndent = 4;
    int markerSpacing = 10;
    int itemBlockSpacing = 6;
    // code blocks
    int codeInset = 14;
    qreal codeRadius = 8;
    // tables
    int cellInsetX = 12;
    int cellInsetY = 9;
    int narrowestWidth = 240;     // what a column is capped at when the table scrolls
    qreal cellLine = 0.5;
    // side scrollers
    int fadeWidth = 36;
    // design cards
    int cardFrameHeight = 300;
    qreal cardRadius = 10;
    int cardIcon = 13;
    int cardPaddingX = 12;
    int cardPaddingY = 8;
    int cardIconGap = 6;

    const MarkdownScaleStyle &at(DocScale scale) const { return scale == DocScale::chat ? chat : doc; }

    static MarkdownStyles build(Appearance appearance);
};
