#pragma once

#include <QObject>

class QPlainTextEdit;

//! Return sends, Shift+Return breaks the line, in a multi-line text field: Return or Enter
//! without Shift emits sendRequested() and types nothing; with Shift it starts a new line
//! (a new paragraph, as the text's lines are counted). What sending does is the caller's.
class ReturnSends : public QObject
{
    Q_OBJECT
public:
    //! Watches \a field, which owns it.
    explicit ReturnSends(QPlainTextEdit *field);

Q_SIGNALS:
    void sendRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_field;
};
