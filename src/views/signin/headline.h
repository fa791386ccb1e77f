#pragma once

#include <QWidget>

struct BrandPanelStyle;

//! "Idea in." over a slanted, lime-highlighted "Release out.", both in Instrument
//! Serif at the style's headline size; the lines overlap by a fifth of it.
class Headline : public QWidget
{
    Q_OBJECT
public:
    explicit Headline(const BrandPanelStyle &style, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    //! The padded second line, before its slant, in this widget's coordinates.
    QRectF highlightBox() const;

    const BrandPanelStyle &m_style;
};
