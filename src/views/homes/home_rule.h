#pragma once

#include <QWidget>

class Theme;

//! The 1-point rule in `line` that separates the rows of a home's list, full width.
class HomeRule : public QWidget
{
    Q_OBJECT
public:
    explicit HomeRule(Theme &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};
