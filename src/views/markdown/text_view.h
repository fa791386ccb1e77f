#pragma once

#include "views/markdown/doc_scale.h"
#include "views/markdown/text_look.h"

class QWidget;

//! The view of rendered text at \a scale. Replies are built a screen at a time as the
//! chat scrolls, so theirs is the light DrawnText; documents keep InlineText, whose
//! texts the comparison strikes through in place.
QWidget *textView(const Inline::Runs &runs, const TextLook &look, DocScale scale, QWidget *parent = nullptr);
