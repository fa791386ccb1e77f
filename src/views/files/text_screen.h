#pragma once

#include <QWidget>

class QPlainTextEdit;
struct FileStyles;

//! Long read-only text in a monospaced font, selectable, scrolling both ways: the page
//! text of a PDF file, or HTML source that cannot be edited.
class TextScreen : public QWidget
{
    Q_OBJECT
public:
    TextScreen(const FileStyles &style, const QString &text, QWidget *parent = nullptr);

    QPlainTextEdit *view() const { return m_view; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const FileStyles &m_style;
    QPlainTextEdit *m_view;
};
