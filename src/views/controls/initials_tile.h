#pragma once

#include "views/theme/tokens.h"

#include <QWidget>

struct TileStyle;

//! Initials centred on a rounded square in a colour token, `size` × `size`.
class InitialsTile : public QWidget
{
    Q_OBJECT
public:
    //! `darkText`: the initials in onBrand rather than white. `fontFraction` of the size.
    InitialsTile(const TileStyle &style, const QString &text, Color::Token fill, bool darkText,
                 qreal fontFraction, int size, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    QColor fillColor() const;
    QColor textColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TileStyle &m_style;
    QString m_text;
    Color::Token m_fill;
    bool m_darkText;
    qreal m_fontFraction;
};
