#pragma once

#include <QWidget>

class Theme;

//! The plain card of the delivery home: the panel colour in a 12 round rectangle with a
//! 1 px line border. The content is laid out by whoever fills it.
class DeliveryCard : public QWidget
{
public:
    explicit DeliveryCard(Theme &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};
