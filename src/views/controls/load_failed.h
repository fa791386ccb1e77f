#pragma once

#include <QWidget>

class PushButton;
class QLabel;
struct StateStyle;

//! A page that failed to load: a title, the error text as given, and "Try again".
//! Pressing it makes the button busy (spinner, disabled) and emits retryRequested
//! once; further presses are ignored until the owner calls setBusy(false).
class LoadFailed : public QWidget
{
    Q_OBJECT
public:
    LoadFailed(const StateStyle &style, const QString &title, const QString &error, QWidget *parent = nullptr);

    QString title() const;
    QString error() const;
    void setError(const QString &error);

    bool isBusy() const;
    //! The owner ends the busy state when its retry has finished, however it ended.
    void setBusy(bool busy);

    PushButton *retryButton() const { return m_retry; }

Q_SIGNALS:
    void retryRequested();

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const StateStyle &m_style;
    QLabel *m_title;
    QLabel *m_error;
    PushButton *m_retry;
};
