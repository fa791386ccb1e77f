#pragma once

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QScrollBar>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

//! A column of many items, each as wide as the column, of which only those in and
//! near the view of the scroll area around the column exist as widgets; the others
//! take the room of their height at this width when it was measured before, else of a
//! guess. Without a scroll area around it, every item is built: at once in a column of its
//! own, else once the column shows (inside another lazy column too: that one decides what
//! exists); so a panel that fills its column before it goes into a scroll area builds only
//! what comes into view there. While it or a widget between it and its scroll area or
//! window is hidden on purpose, it builds nothing: set then, its items are built once it
//! shows. Items are told apart
//! by keys that stay the same while an item shows the same thing: a new list of items
//! keeps the widgets and the measured heights of the keys it had.
class LazyColumn : public QWidget
{
    Q_OBJECT
public:
    //! Makes item \a index's widget; the column takes it.
    using Build = std::function<QWidget *(qsizetype index)>;
    //! Item \a index's height at \a width before it is measured.
    using Guess = std::function<int(qsizetype index, int width)>;

    explicit LazyColumn(QWidget *parent = nullptr);
    ~LazyColumn() override;

    void setSpacing(int spacing);
    //! Replaces the items. Widgets of keys no longer there are deleted.
    void setItems(const QStringList &keys, Build build, Guess guess);

    qsizetype count() const { return qsizetype(m_items.size()); }
    //! Item \a index's widget; null while it is not built.
    QWidget *widget(qsizetype index) const;
    //! The item whose widget \a widget is; -1 when none is.
    qsizetype indexOf(const QWidget *widget) const;
    //! The widgets built, in order.
    QList<QWidget *> widgets() const;
    //! Keeps item \a index built wherever it lies, as long as its key stays (-1: none).
    void keep(qsizetype index);
    //! Where item \a index begins.
    int top(qsizetype index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    struct Item
    {
        QString key;
        QPointer<QWidget> widget;
        int height = 0;
        bool measured = false;
        //! The heights measured at the last few widths, as (width, height), the latest last.
        std::vector<std::pair<int, int>> heights;

        //! The height measured at \a width, or none.
        std::optional<int> heightAt(int width) const;
    };

    //! Finds the scroll area around the column and follows its scrolling.
    void follow();
    //! Whether the column is in the view of the scroll area it follows.
    bool following() const;
    //! Whether the column, outside a scroll area, builds every item now.
    bool buildsWhole() const;
    //! Whether no widget from the column up to its scroll area or window is hidden on purpose.
    bool unhidden() const;
    //! The part of the column to build, in its own coordinates.
    std::pair<int, int> wanted() const;
    //! Builds what is wanted, drops what lies far from it and places the widgets.
    void place();
    //! Measures every built widget again at the column's width.
    void remeasure();
    void setHeight(Item &item, int height);
    int guessAt(qsizetype index, int width) const;
    void layOut();
    void drop(Item &item);
    //! Puts the Tab stops of the built items into the focus chain in the order of the
    //! items, after the last stop before the column: a widget built later would else come
    //! last. Within an item, the stops go in the order its widgets joined it.
    void orderTabStops();

    Build m_build;
    Guess m_guess;
    std::vector<Item> m_items;
    std::vector<int> m_tops;
    int m_spacing = 0;
    int m_width = -1;
    int m_total = 0;
    qsizetype m_kept = -1;
    bool m_placing = false;
    //! The items were set anew since their Tab stops were put in order.
    bool m_reordered = false;
    //! Set items wait to be built whole, as they were set outside a scroll area or hidden.
    bool m_whole = false;
    //! The viewport of the scroll area around the column; null when there is none.
    QPointer<QWidget> m_viewport;
    QPointer<QScrollBar> m_bar;
    QMetaObject::Connection m_scrolled;
    //! heightForWidth() at widths other than the column's, since the items last changed.
    mutable QHash<int, int> m_otherWidths;
};
