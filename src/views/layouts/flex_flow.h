#pragma once

#include "views/layouts/item_layout.h"

#include <QHash>
#include <QRectF>

#include <functional>
#include <optional>

//! A wrapping flow: items run left to right, `h` apart, and wrap onto lines `v` apart.
//! An item may start from a basis width instead of its preferred one and take a share
//! of its line's spare width (flex()); the first pushed item of a line sits, with the
//! items after it, at the line's trailing edge (flexPushed()). No item is wider than
//! the line, however wide its least width: the flow asks for no width of its own.
//! Items are centred vertically in their line. Hidden items take no place.
class FlexFlow : public ItemLayout
{
    Q_OBJECT
public:
    //! What the flow knows of an item.
    struct Child
    {
        qreal ideal = 0; //!< preferred width
        std::optional<qreal> basis{};
        qreal grow = 0;
        bool pushed = false;
        std::function<qreal(qreal)> height{}; //!< height at a width
    };
    struct Slot
    {
        int index = 0; //!< position among the children
        qreal width = 0;
        friend bool operator==(const Slot &, const Slot &) = default;
    };
    using Line = QList<Slot>;

    //! The lines of `children` at `width`, spare width already shared out.
    static QList<Line> lines(qreal width, qreal h, const QList<Child> &children);
    //! One rectangle per child, relative to the top left corner.
    static QList<QRectF> frames(qreal width, qreal h, qreal v, const QList<Child> &children);

    FlexFlow(qreal h, qreal v, QWidget *parent = nullptr);

    //! `child` starts `basis` wide (when given) and takes `grow` shares of its line's spare width.
    void flex(QWidget *child, qreal grow, std::optional<qreal> basis = std::nullopt);
    //! `child` and the items after it on its line sit at the line's trailing edge.
    void flexPushed(QWidget *child);

    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    //! Everything on one line.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    struct Values
    {
        qreal grow = 0;
        std::optional<qreal> basis{};
        bool pushed = false;
    };
    QList<Child> children(const QList<QLayoutItem *> &shown) const;

    qreal m_h;
    qreal m_v;
    QHash<const QWidget *, Values> m_values;
};
