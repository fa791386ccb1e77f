#pragma once

#include <QTimer>
#include <QWidget>

struct MessageStyle;

//! The block under a reply still being written: shown and hidden in turn every half
//! second while on screen, starting shown each time it comes on screen.
class Caret : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the caret.
    explicit Caret(const MessageStyle &style, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const MessageStyle &m_style;
    QTimer m_blink;
    bool m_on = true;
};
