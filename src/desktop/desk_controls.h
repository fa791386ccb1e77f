#pragma once

#include "views/controls/layout_button.h"
#include "views/theme/tokens.h"

#include <QString>

#include <optional>

class QHBoxLayout;
struct DeskStyles;
struct DeskTabStyle;

//! The focus ring of a desk button whose corners are rounded by \a radius.
FocusRing deskFocusRing(const DeskStyles &styles, qreal radius);

//! A desk button whose face is a row of child widgets; with a hover colour it fills
//! its rounded rectangle while the pointer is over it or it is pressed.
class DeskLayoutButton : public LayoutButton
{
    Q_OBJECT
public:
    DeskLayoutButton(const DeskStyles &styles, std::optional<Color::Token> hover, QWidget *parent = nullptr);

    QHBoxLayout *row() const { return m_row; }
    //! Adds the symbol \a name, \a size pixels square, centred in the row.
    void addSymbol(const QString &name, const QColor &color, int size);

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const DeskStyles &m_styles;
    std::optional<Color::Token> m_hoverToken;
    QHBoxLayout *m_row;
};

//! One editor tab: symbol, title (cut in the middle past 30 characters) and a trailing
//! slot with the pin, the close button, the draft dot or nothing. A click anywhere
//! emits clicked() (select); the close button emits closeRequested() only. Its look is
//! the style's; what it adds to a button is the slot and the cut title.
class DeskTab : public PaintedButton
{
    Q_OBJECT
public:
    DeskTab(const DeskTabStyle &style, const QString &title, const QString &symbol, QWidget *parent = nullptr);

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
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRect slotRect() const;

    const DeskTabStyle &m_style;
    QString m_title;
    QString m_symbol;
    bool m_on = false;
    bool m_dot = false;
    bool m_pinned = false;
    bool m_pressOnClose = false;
};
