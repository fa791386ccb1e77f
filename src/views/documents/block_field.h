#pragma once

#include <QWidget>

class PushButton;
class QLabel;
class QPlainTextEdit;
struct DocStyles;
struct PushButtonStyle;

//! The open block of an editable document: a plain-text editor that grows with its
//! text, with a "Done" button in its bottom corner. Escape, Done and focus leaving
//! for somewhere outside the field all end it.
class BlockField : public QWidget
{
    Q_OBJECT
public:
    BlockField(const DocStyles &style, const QString &text, QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    //! "Write in markdown: …", shown while the field is empty.
    QLabel *hint() const { return m_hint; }
    QString text() const;

Q_SIGNALS:
    void edited();
    void ended();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitHeight();

    const DocStyles &m_style;
    QPlainTextEdit *m_editor;
    QLabel *m_hint;
    PushButton *m_done;
};
