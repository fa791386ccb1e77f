#pragma once

#include <QDialog>

class PushButton;
class Sheet;
struct Styles;

//! A failure told in the app's own sheet: a short title, the sentence that says what
//! happened and what to do, and OK. Window-modal; OK and Escape close it.
class AlertSheet : public QDialog
{
    Q_OBJECT
public:
    AlertSheet(const Styles &styles, const QString &title, const QString &message, QWidget *parent = nullptr);

    QString title() const;
    QString text() const;
    PushButton *okButton() const { return m_ok; }

private:
    Sheet *m_sheet;
    PushButton *m_ok;
};
