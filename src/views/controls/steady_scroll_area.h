#pragma once

#include <QScrollArea>

//! A scroll area that stays put when the focused widget inside it is hidden or deleted
//! (a row's button taking its row away): the focus moves on as usual, but the view only
//! follows focus moved by the keyboard.
class SteadyScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override;
};
