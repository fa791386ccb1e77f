#pragma once

#include <QLayout>
#include <QList>

//! A layout that owns its items in a list; the layouts here arrange them.
class ItemLayout : public QLayout
{
    Q_OBJECT
public:
    using QLayout::QLayout;
    ~ItemLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;

protected:
    const QList<QLayoutItem *> &items() const { return m_items; }
    //! The items that take a place: those not hidden.
    QList<QLayoutItem *> shownItems() const;
    //! As wide as the widest least width of the shown items, with the margins; no height.
    QSize shownMinimumWidth() const;

private:
    QList<QLayoutItem *> m_items;
};
