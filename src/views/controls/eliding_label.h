#pragma once

#include <QHash>
#include <QLabel>

//! A plain-text label that, on one line, cuts its text with "…" to the width it gets;
//! with word wrap on it wraps as a QLabel does. text() is always the whole text.
class ElidingLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidingLabel(const QString &text = {}, QWidget *parent = nullptr);

    //! Wraps onto as many lines as it needs, `maxLines` at most (0: no limit), while
    //! asking for the width of its text on one line, so a first-fit arrangement sees the
    //! width that keeps it whole.
    void setWrapping(int maxLines = 0);
    bool isWrapping() const { return m_wrapping; }
    //! Wrapped, the extra room between two lines, beyond the font's own line spacing.
    void setLineGap(qreal gap);

    //! The text as drawn now; the whole text when it fits or wraps.
    QString shownText() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_wrapping = false;
    int m_maxLines = 0;
    qreal m_lineGap = 0;
    //! Wrapped heights by width, for the text, font and margins they were measured with:
    //! layouts ask again and again, and each answer shapes the whole text.
    mutable QHash<int, int> m_heights;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QMargins m_measuredMargins;
};
