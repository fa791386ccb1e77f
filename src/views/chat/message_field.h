#pragma once

#include <QPlainTextEdit>

struct ComposerStyle;

//! The composer's text field: no frame of its own, growing with its text from two to
//! eight lines and scrolling beyond. Return submits; Shift+Return starts a new line.
class MessageField : public QPlainTextEdit
{
    Q_OBJECT
public:
    //! \a style must outlive the field.
    explicit MessageField(const ComposerStyle &style, QWidget *parent = nullptr);

    //! The lines the text takes at the current width.
    int visualLines() const;

Q_SIGNALS:
    void submitted();
    void focusChanged(bool focused);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitHeight();

    const ComposerStyle &m_style;
};
