#pragma once

#include "views/layouts/item_layout.h"

class QWidget;

//! Shows the first of several arrangements whose preferred width fits the width it is
//! given, or the last when none does. The arrangements are layouts over the same
//! widgets: each holds stand-ins made by use(), so one widget can sit in every
//! arrangement while only the chosen one places it. The choice follows the width
//! this layout is handed, never the window's, so the same width always gives the same
//! arrangement and the height it reports is the height it then uses.
class FirstFit : public ItemLayout
{
    Q_OBJECT
public:
    //! How an arrangement sees a widget.
    enum class Sizing {
        Natural, //!< as the widget asks
        Whole, //!< never narrower than its preferred width
        NoIdealWidth, //!< wants no width of its own and takes what is left: it never keeps an arrangement from fitting
        Least, //!< wants only its minimum width and takes what is left
    };

    //! Lays out `parent`; the widgets used are made its children, and show with it.
    explicit FirstFit(QWidget *parent);
    ~FirstFit() override;

    //! A stand-in for `widget` to put into an arrangement (the arrangement owns it).
    QLayoutItem *use(QWidget *widget, Sizing sizing = Sizing::Natural);
    //! Adds an arrangement, tried after those added before; this layout owns it.
    //! Its margins start at 0.
    void addArrangement(QLayout *arrangement);

    //! The index of the arrangement used at `width` (margins included), -1 without any.
    int choice(int width) const;

    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! The first arrangement at its preferred width.
    QSize sizeHint() const override;
    //! The last arrangement's.
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    int m_placed = -1;
};
