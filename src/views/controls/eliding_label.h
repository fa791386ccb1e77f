#pragma once

#include <QLabel>

//! A plain-text label that, on one line, cuts its text with "…" to the width it gets;
//! with word wrap on it wraps as a QLabel does. text() is always the whole text.
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(const QString &text = {}, QWidget *parent = nullptr);

    //! The text as drawn now; the whole text when it fits or wraps.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
