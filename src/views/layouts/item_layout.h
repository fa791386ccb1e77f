#pragma once

#include <QLayout>
#include <QList>

#include <functional>

//! A layout that owns its items in a list; the layouts here arrange them.
class ItemLayout : public QLayout
{
    Q_OBJECT
public:
    //! An item as the layouts here see it: the least width it shows whole at, and the
    //! height it needs at a width.
    struct Measure
    {
        int minimum = 0;
        std::function<int(int)> heightAt;
    };

    using QLayout::QLayout;
    ~ItemLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    //! Puts \a widget at \a index (the end, when out of range), as addWidget() would.
    void insertWidget(int index, QWidget *widget);

protected:
    const QList<QLayoutItem *> &items() const { return m_items; }
    //! The items that take a place: those not hidden.
    QList<QLayoutItem *> shownItems() const;
    //! As wide as the widest least width of the shown items, with the margins; no height.
    QSize shownMinimumWidth() const;
    //! The shown items, measured.
    QList<Measure> shownMeasures() const;
    //! `width` less the side margins.
    int innerWidth(int width) const;
    //! How high `frames` of the shown items stand, with the margins.
    int framesHeight(const QList<QRect> &frames) const;
    //! Gives each shown item its rectangle of `frames`, inside the margins of `rect`.
    void place(const QRect &rect, const QList<QRect> &frames);

private:
    QList<QLayoutItem *> m_items;
};
