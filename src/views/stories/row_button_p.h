#pragma once

#include <QAbstractButton>
#include <QLayout>

//! A button whose face is the widgets laid out inside it: no chrome of its own, its
//! whole rectangle clickable. Children that take no mouse events pass them on to it.
class RowButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit RowButton(QWidget *parent = nullptr)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
    }

    bool isHovered() const { return m_hover; }

Q_SIGNALS:
    void hoverChanged(bool hover);

protected:
    void paintEvent(QPaintEvent *) override {}
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        setHover(true);
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        setHover(false);
    }
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

private:
    void setHover(bool hover)
    {
        if (m_hover == hover)
            return;
        m_hover = hover;
        Q_EMIT hoverChanged(hover);
    }

    bool m_hover = false;
};
