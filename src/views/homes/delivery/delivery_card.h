#pragma once

#include <QWidget>

class Theme;

namespace Homes::Delivery {

//! The plain card of the delivery home: the panel colour in a 12 round rectangle with a
//! 1 px line border. The content is laid out by whoever fills it.
class Card : public QWidget
{
public:
    explicit Card(Theme &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};

} // namespace Homes::Delivery
