#pragma once

#include <QWidget>

class QLabel;
class SwitchButton;
class Tokens;

//! "Anyone with an @<domain> email can join", what that means, and the switch for it;
//! optionally framed in a rounded box.
class DomainRow : public QWidget
{
    Q_OBJECT
public:
    DomainRow(const Tokens &colors, const QString &domain, bool boxed, QWidget *parent = nullptr);

    SwitchButton *switchButton() const { return m_switch; }
    QString headline() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const Tokens &m_colors;
    bool m_boxed;
    QLabel *m_headline;
    QLabel *m_detail;
    SwitchButton *m_switch;
};
