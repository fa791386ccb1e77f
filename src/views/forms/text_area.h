#pragma once

#include <QPlainTextEdit>

struct FieldStyle;

//! A multi-line text field in the form chrome: at least its minimum height, text
//! from the top-leading corner, an outline that darkens and thickens with focus.
class TextArea : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TextArea(const FieldStyle &style, QWidget *parent = nullptr);

    //! Grows with its text between `minimum` and `maximum` lines (at least the style's height).
    void setLineRange(int minimum, int maximum);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int heightFor(int lines) const;

    const FieldStyle &m_style;
    int m_minLines = 1;
    int m_maxLines = 1;
};
