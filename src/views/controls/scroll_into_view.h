#pragma once

class QWidget;

//! Scrolls every scroll area around \a widget, innermost first, so that it shows.
void scrollIntoView(QWidget *widget);
