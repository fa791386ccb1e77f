#pragma once

#include "views/controls/painted_button.h"

#include <QString>

struct DeskStyles;

//! The focus ring of a desk button whose corners are rounded by \a radius.
FocusRing deskFocusRing(const DeskStyles &styles, qreal radius);

//! One editor tab: symbol, title (cut in the middle past 30 characters) and a trailing
//! slot with the pin, the close button, the draft dot or nothing. A click anywhere
//! emits clicked() (select); the close button emits closeRequested() only.
class DeskTab : public PaintedButton
{
    Q_OBJECT
public:
    DeskTab(const DeskStyles &styles, const QString &title, const QString &symbol, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }
    void setDot(bool dot);
    bool hasDot() const { return m_dot; }
    void setPinned(bool pinned);
    bool isPinned() const { return m_pinned; }
    void setTitle(const QString &title, const QString &symbol);
    QString title() const { return m_title; }

    //! What the trailing slot shows now.
    enum class Slot { pin, close, dot, empty };
    Slot slot() const;
    //! The title as drawn.
    static QString shortened(const QString &title, int longest, int keep);

    QSize sizeHint() const override;

Q_SIGNALS:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect slotRect() const;

    const DeskStyles &m_styles;
    QString m_title;
    QString m_symbol;
    bool m_on = false;
    bool m_dot = false;
    bool m_pinned = false;
    bool m_pressOnClose = false;
};

//! A labelled or symbol-only button of the version bar, outlined, pressed-looking when on.
class BarButton : public PaintedButton
{
    Q_OBJECT
public:
    BarButton(const DeskStyles &styles, const QString &symbol, const QString &help, QWidget *parent = nullptr);

    void setTitle(const QString &title);
    void setOn(bool on);
    bool isOn() const { return m_on; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const DeskStyles &m_styles;
    QString m_symbol;
    bool m_on = false;
};
