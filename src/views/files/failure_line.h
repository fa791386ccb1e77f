#pragma once

#include <QWidget>

struct FileStyles;

//! One line that says why the last write failed; hidden while there is none.
class FailureLine : public QWidget
{
    Q_OBJECT
public:
    FailureLine(const FileStyles &style, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    //! Shows \a text; an empty text hides the line.
    void setText(const QString &text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const FileStyles &m_style;
    QString m_text;
};
