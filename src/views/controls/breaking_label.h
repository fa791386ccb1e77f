#pragma once

#include <QLabel>

class QTextLayout;

//! Lays \a text out in \a font in lines of \a width, breaking between words and inside a
//! word longer than a line, \a lineGap apart; returns their height, one line's at least.
qreal breakLines(QTextLayout &layout, const QString &text, const QFont &font, Qt::Alignment alignment, qreal width,
                 qreal lineGap = 0);

//! A plain-text label that wraps at word boundaries and breaks a word longer than its
//! line wherever it must, so a long name never widens its column. As high as its text
//! at the width it gets; text() is always the whole text.
class BreakingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit BreakingLabel(const QString &text = {}, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    //! Its width on one line, and its height at it.
    QSize sizeHint() const override;
    //! One line at no width: a single character per line at worst.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
