#pragma once

#include <QString>

#include <functional>

class QWidget;

//! Draws markdown as widgets, every text struck through when \a struck; the document
//! views ask it for each block or run they show.
using BlockRenderer = std::function<QWidget *(const QString &markdown, bool struck)>;
