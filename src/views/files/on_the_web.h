#pragma once

#include "views/controls/pane_placeholder.h"

#include <functional>

struct Styles;

//! A pointer for a file the app does not show: "<what> opens on the web" and a button
//! that runs \a open.
class OnTheWeb : public PanePlaceholder
{
    Q_OBJECT
public:
    OnTheWeb(const Styles &styles, const QString &what, std::function<void()> open, QWidget *parent = nullptr);

    PushButton *openButton() const { return m_open; }

private:
    PushButton *m_open;
};
