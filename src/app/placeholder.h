#pragma once

#include <QWidget>

class QLabel;
struct StateStyle;

//! A screen that a later version fills in: its name and what will stand there.
class Placeholder : public QWidget
{
    Q_OBJECT
public:
    Placeholder(const StateStyle &style, const QString &title, const QString &text, QWidget *parent = nullptr);

    QString title() const;
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    const StateStyle &m_style;
    QLabel *m_title;
    QLabel *m_text;
};
