#pragma once

#include <QDialog>

class PushButton;
class Sheet;
struct Styles;

//! A failure told in the app's own sheet: a short title, the sentence that says what
//! happened and what to do, and OK. Window-modal; OK and Escape close it.
//!
//! The question form asks before an action: its main button names the action and
//! accepts, Cancel and Escape reject.
//!
//! Return presses the default button until the keyboard moves to another: OK, the
//! action, or Cancel when the action loses something.
class AlertSheet : public QDialog
{
    Q_OBJECT
public:
    //! Which button of a question Return presses.
    enum class Default { Action, Cancel };

    AlertSheet(const Styles &styles, const QString &title, const QString &message, QWidget *parent = nullptr);
    //! The question form; \a action is the main button's text.
    AlertSheet(const Styles &styles, const QString &title, const QString &message, const QString &action,
               QWidget *parent = nullptr, Default byDefault = Default::Action);

    QString title() const;
    QString text() const;
    //! Shows \a message in place of the one shown.
    void setText(const QString &message);
    //! OK, or the question's action.
    PushButton *okButton() const { return m_ok; }
    //! Cancel; none in an alert.
    PushButton *cancelButton() const { return m_cancel; }
    //! The button Return presses.
    PushButton *defaultButton() const { return m_default; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    AlertSheet(const Styles &styles, const QString &title, const QString &message, const QString &action, bool asks,
               Default byDefault, QWidget *parent);

    Sheet *m_sheet;
    PushButton *m_ok;
    PushButton *m_cancel = nullptr;
    PushButton *m_default;
};
