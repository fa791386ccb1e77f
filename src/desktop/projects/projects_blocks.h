#pragma once

#include "views/controls/eliding_label.h"
#include "views/controls/layout_button.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;
struct ProjectsStyles;

//! The small views the projects home is built from. Their own namespace: `List` and
//! `Section` are this home's views, not Qt's containers.
namespace ProjectsBlocks {

//! A titled block: the title and an optional hint over a rounded panel box.
class Section : public QWidget
{
    Q_OBJECT
public:
    //! An empty \a hint shows none.
    Section(const ProjectsStyles &styles, const QString &title, const QString &hint, QWidget *parent = nullptr);

    //! The box's column, spacing 0, 4 pt above and below: the content goes here.
    QVBoxLayout *box() const { return m_box; }
    QString title() const;

private:
    QLabel *m_title;
    QVBoxLayout *m_box;
};

//! Rows with a 1-pt divider between each two; none above the first or below the last.
class List : public QWidget
{
    Q_OBJECT
public:
    List(const ProjectsStyles &styles, const QList<QWidget *> &rows, QWidget *parent = nullptr);

    QList<QWidget *> rows() const { return m_rows; }
    int dividers() const { return m_dividers; }

private:
    QList<QWidget *> m_rows;
    int m_dividers = 0;
};

//! The look of a clickable row: the hover colour at 60 % in a rounded rectangle of
//! `radius` while hovered or pressed.
struct RowButtonStyle
{
    qreal radius = 0;
};

//! A button whose face is the row laid out in it, drawn with a RowButtonStyle.
class RowButton : public LayoutButton
{
    Q_OBJECT
public:
    RowButton(const ProjectsStyles &styles, RowButtonStyle style, QWidget *parent = nullptr);

    //! The fill drawn now: transparent unless hovered or pressed.
    QColor fill() const;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ProjectsStyles &m_styles;
    RowButtonStyle m_style;
};

//! The dashed cell that starts a new project.
class NewCard : public LayoutButton
{
    Q_OBJECT
public:
    explicit NewCard(const ProjectsStyles &styles, QWidget *parent = nullptr);

    //! The colour of the symbol and text, and of the dashed outline, as drawn now.
    QColor ink() const;
    QColor outline() const;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ProjectsStyles &m_styles;
    QLabel *m_text;
};

//! A dashed box with a centred text.
class Empty : public QWidget
{
    Q_OBJECT
public:
    Empty(const ProjectsStyles &styles, const QString &text, QWidget *parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ProjectsStyles &m_styles;
    QLabel *m_text;
};

//! The header's secondary button: symbol and title on the page colour, outlined.
class OutlineButton : public LayoutButton
{
    Q_OBJECT
public:
    OutlineButton(const ProjectsStyles &styles, const QString &title, const QString &symbol, QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ProjectsStyles &m_styles;
    QString m_symbol;
};

//! A sidebar row link: symbol and title across the sidebar, the hover colour while hovered.
class SideLink : public LayoutButton
{
    Q_OBJECT
public:
    SideLink(const ProjectsStyles &styles, const QString &title, const QString &symbol, QWidget *parent = nullptr);

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ProjectsStyles &m_styles;
};

//! faceLabel() on one line, cut with "…" to the width it gets.
ElidingLabel *elidingFaceLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);

} // namespace ProjectsBlocks
