#pragma once

#include <QList>
#include <QWidget>

#include <functional>
#include <utility>

class QLabel;
class QVBoxLayout;
struct PushButtonStyle;
struct StateStyle;

//! A screen that a later version fills in: its name and what will stand there.
class Placeholder : public QWidget
{
    Q_OBJECT
public:
    Placeholder(const StateStyle &style, const QString &title, const QString &text, QWidget *parent = nullptr);

    QString title() const;
    QString text() const;

    //! One button per (text, action) under the text, in place of the ones shown before.
    void setLinks(const PushButtonStyle &style, const QList<std::pair<QString, std::function<void()>>> &links);
    //! The buttons' texts, in order.
    QStringList links() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    const StateStyle &m_style;
    QLabel *m_title;
    QLabel *m_text;
    QWidget *m_links = nullptr;
    QVBoxLayout *m_column;
};
