#pragma once

#include <QWidget>

class LoadFailed;
class QLabel;
class QStackedLayout;
class Spinner;
struct StateStyle;

//! The whole-window state while the account's data loads: a spinner and "Loading
//! your workspaces…"; after a failed load (an error and no load running) the error
//! under "Couldn't load your workspaces" with "Try again".
class AccountLoading : public QWidget
{
    Q_OBJECT
public:
    explicit AccountLoading(const StateStyle &style, QWidget *parent = nullptr);

    //! Mirrors the account: whether a load runs, and the last load's error (empty after a success).
    void setState(bool loading, const QString &error);
    bool showsFailure() const;

    LoadFailed *failure() const { return m_failed; }
    QLabel *waitingLabel() const { return m_waitingLabel; }

Q_SIGNALS:
    //! "Try again" was pressed: the owner starts the account's load.
    void retryRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    const StateStyle &m_style;
    QStackedLayout *m_pages;
    QWidget *m_waiting;
    QLabel *m_waitingLabel;
    LoadFailed *m_failed;
};
