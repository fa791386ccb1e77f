#pragma once

#include <QString>

#include <functional>

class QWidget;
struct MarkdownStyles;

//! Draws markdown as widgets, every text struck through when \a struck; the document
//! views ask it for each block or run they show.
using BlockRenderer = std::function<QWidget *(const QString &markdown, bool struck)>;

//! Markdown drawn by MarkdownView at the document scale with \a styles, which must
//! outlive the renderer.
BlockRenderer markdownRenderer(const MarkdownStyles &styles);
