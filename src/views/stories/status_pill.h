#pragma once

#include <QWidget>

struct StatusPillStyle;

//! A story status shown as a coloured dot and its label in an outlined capsule, at
//! its ideal size: it never wraps or cuts its label.
class StatusPill : public QWidget
{
    Q_OBJECT
public:
    StatusPill(const StatusPillStyle &style, const QString &status, QWidget *parent = nullptr);

    QString status() const { return m_status; }
    void setStatus(const QString &status);
    //! The label shown, as StoryStatus::labelFor gives it.
    QString label() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const StatusPillStyle &m_style;
    QString m_status;
};
