#include "views/layouts/lazy_column.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace {

//! How far beyond the view items are built ahead, in views.
constexpr double buildAhead = 0.5;
//! How far beyond the view built items are kept before they are dropped, in views.
constexpr double keepAhead = 2;
//! Everything, with room to add the slack.
constexpr std::pair<int, int> everything{std::numeric_limits<int>::min() / 4, std::numeric_limits<int>::max() / 4};
constexpr std::pair<int, int> nothing{everything.second, everything.first};

//! The height \a widget needs at \a width, shown or not, within its least and most heights.
int measure(const QWidget *widget, int width)
{
    const int wanted = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    const int least = std::max(widget->minimumHeight(), widget->minimumSizeHint().height());
    return std::min(std::max(wanted, least), widget->maximumHeight());
}

//! How many widths an item keeps its measured height at.
constexpr size_t widthsKept = 4;

//! Takes a widget out of the column; it goes once the events for it are done.
void discard(QWidget *widget)
{
    widget->hide();
    widget->deleteLater();
}

} // namespace

LazyColumn::LazyColumn(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    follow();
}

LazyColumn::~LazyColumn() = default;

void LazyColumn::setSpacing(int spacing)
{
    m_spacing = spacing;
    layOut();
}

void LazyColumn::setItems(const QStringList &keys, Build build, Guess guess)
{
    m_build = std::move(build);
    m_guess = std::move(guess);
    const QString keptKey = m_kept >= 0 && m_kept < count() ? m_items[size_t(m_kept)].key : QString();
    // Built widgets and measured heights go to the first new item of their key.
    QHash<QString, QList<Item *>> before;
    for (Item &item : m_items) {
        if (item.widget || !item.heights.empty())
            before[item.key].append(&item);
    }
    std::vector<Item> items(size_t(keys.size()));
    m_kept = -1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        Item &item = items[size_t(i)];
        item.key = keys[i];
        const auto same = before.find(item.key);
        if (same != before.end() && !same->isEmpty()) {
            Item *old = same->takeFirst();
            item.widget = std::exchange(old->widget, nullptr);
            item.heights = std::move(old->heights);
        }
        if (!keptKey.isNull() && item.key == keptKey && m_kept < 0)
            m_kept = i;
    }
    for (const QList<Item *> &left : std::as_const(before)) {
        for (const Item *item : left) {
            if (item->widget)
                discard(item->widget);
        }
    }
    m_items = std::move(items);
    m_width = -1;
    m_whole = true;
    m_reordered = true;
    place();
}

QWidget *LazyColumn::widget(qsizetype index) const
{
    return index >= 0 && index < count() ? m_items[size_t(index)].widget : nullptr;
}

qsizetype LazyColumn::indexOf(const QWidget *widget) const
{
    if (!widget)
        return -1;
    const auto found = std::find_if(m_items.cbegin(), m_items.cend(), [&](const Item &item) { return item.widget == widget; });
    return found == m_items.cend() ? -1 : qsizetype(found - m_items.cbegin());
}

QList<QWidget *> LazyColumn::widgets() const
{
    QList<QWidget *> result;
    for (const Item &item : m_items) {
        if (item.widget)
            result.append(item.widget);
    }
    return result;
}

void LazyColumn::keep(qsizetype index)
{
    m_kept = index;
    place();
}

int LazyColumn::top(qsizetype index) const
{
    if (m_tops.empty())
        return 0;
    return m_tops[size_t(std::clamp<qsizetype>(index, 0, qsizetype(m_tops.size()) - 1))];
}

int LazyColumn::heightForWidth(int width) const
{
    if (width == m_width)
        return m_total;
    // A layout asks at a few widths again and again; each is summed once.
    if (const auto known = m_otherWidths.constFind(width); known != m_otherWidths.cend())
        return *known;
    int total = 0;
    for (qsizetype i = 0; i < count(); ++i) {
        const Item &item = m_items[size_t(i)];
        if (item.widget) {
            total += measure(item.widget, width);
            continue;
        }
        const std::optional<int> measured = item.heightAt(width);
        total += measured ? *measured : guessAt(i, width);
    }
    total += m_spacing * int(std::max<qsizetype>(0, count() - 1));
    m_otherWidths.insert(width, total);
    return total;
}

QSize LazyColumn::sizeHint() const
{
    return {0, heightForWidth(width())};
}

QSize LazyColumn::minimumSizeHint() const
{
    return {0, 0};
}

bool LazyColumn::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::LayoutRequest:
        // A built item's size changed.
        remeasure();
        place();
        return true;
    case QEvent::ParentChange:
    case QEvent::Show:
        follow();
        place();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool LazyColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_viewport && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void LazyColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void LazyColumn::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    place();
}

void LazyColumn::follow()
{
    // Inside another lazy column, that column decides what exists.
    QAbstractScrollArea *scroller = nullptr;
    for (QWidget *above = parentWidget(); above && !qobject_cast<LazyColumn *>(above); above = above->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(above);
        if (area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) {
            scroller = area;
            break;
        }
    }
    QWidget *viewport = scroller ? scroller->viewport() : nullptr;
    if (viewport == m_viewport)
        return;
    disconnect(m_scrolled);
    if (m_viewport)
        m_viewport->removeEventFilter(this);
    m_viewport = viewport;
    m_bar = nullptr;
    if (m_viewport) {
        m_bar = scroller->verticalScrollBar();
        m_scrolled = connect(m_bar, &QScrollBar::valueChanged, this, &LazyColumn::place);
        m_viewport->installEventFilter(this);
    }
}

bool LazyColumn::following() const
{
    return m_viewport && m_viewport->isAncestorOf(this);
}

bool LazyColumn::unhidden() const
{
    for (const QWidget *widget = this; widget != m_viewport && !widget->isWindow(); widget = widget->parentWidget()) {
        if (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))
            return false;
    }
    return true;
}

bool LazyColumn::buildsWhole() const
{
    // Inside a widget that is not shown yet, the column may be on its way into a scroll
    // area, where only what comes into view is built.
    return !parentWidget() || isVisible();
}

std::pair<int, int> LazyColumn::wanted() const
{
    if (!unhidden())
        return nothing;
    if (!following())
        return m_whole && buildsWhole() ? everything : nothing;
    const int top = mapFrom(m_viewport, QPoint(0, 0)).y();
    const int ahead = int(m_viewport->height() * buildAhead);
    return {top - ahead, top + m_viewport->height() + ahead};
}

void LazyColumn::place()
{
    if (m_placing)
        return;
    m_placing = true;
    // The column may have come into a scroll area with a widget above it.
    if (!following())
        follow();
    m_otherWidths.clear();
    const int width = this->width();
    if (width != m_width) {
        m_width = width;
        m_otherWidths.clear();
        for (qsizetype i = 0; i < count(); ++i) {
            Item &item = m_items[size_t(i)];
            const std::optional<int> measured = item.heightAt(width);
            item.measured = measured.has_value();
            item.height = measured ? *measured : guessAt(i, width);
        }
        remeasure();
    }
    m_tops.resize(m_items.size());
    const auto [from, to] = wanted();
    m_whole = m_whole && !(unhidden() && (following() || buildsWhole()));
    const bool inScrollArea = following();
    const int viewTop = inScrollArea ? mapFrom(m_viewport, QPoint(0, 0)).y() : everything.first;
    // Items above the wanted part keep their heights; from its first item on, each
    // one is built and measured before the next is placed. What items wholly above
    // the view grow by, the view scrolls by, so that what it shows stays in place.
    int y = 0;
    int grownAbove = 0;
    bool built = false;
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item &item = m_items[i];
        m_tops[i] = y;
        const bool inView = y + item.height >= from && y <= to;
        if ((inView || qsizetype(i) == m_kept) && !item.widget && m_build) {
            item.widget = m_build(qsizetype(i));
            item.widget->setParent(this);
            built = true;
            if (isVisible())
                item.widget->show();
            const int guessed = item.height;
            setHeight(item, measure(item.widget, width));
            if (y + guessed <= viewTop + grownAbove)
                grownAbove += item.height - guessed;
        }
        y += item.height + m_spacing;
    }
    const int total = m_items.empty() ? 0 : y - m_spacing;
    // Far from the view, widgets go.
    const int slack = inScrollArea ? int(m_viewport->height() * keepAhead) : 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        Item &item = m_items[i];
        if (item.widget && inScrollArea && qsizetype(i) != m_kept
            && (m_tops[i] + item.height < from - slack || m_tops[i] > to + slack))
            drop(item);
    }
    if (built || std::exchange(m_reordered, false))
        orderTabStops();
    layOut();
    if (total != m_total) {
        m_total = total;
        m_otherWidths.clear();
        updateGeometry();
    }
    m_placing = false;
    if (grownAbove != 0 && m_bar)
        m_bar->setValue(m_bar->value() + grownAbove);
}

void LazyColumn::remeasure()
{
    for (Item &item : m_items) {
        if (item.widget)
            setHeight(item, measure(item.widget, m_width));
    }
}

void LazyColumn::setHeight(Item &item, int height)
{
    item.height = height;
    item.measured = true;
    std::vector<std::pair<int, int>> &heights = item.heights;
    std::erase_if(heights, [&](const std::pair<int, int> &known) { return known.first == m_width; });
    if (heights.size() == widthsKept)
        heights.erase(heights.begin());
    heights.emplace_back(m_width, height);
}

std::optional<int> LazyColumn::Item::heightAt(int width) const
{
    for (const auto &[known, height] : heights) {
        if (known == width)
            return height;
    }
    return std::nullopt;
}

int LazyColumn::guessAt(qsizetype index, int width) const
{
    return m_guess ? m_guess(index, width) : 0;
}

void LazyColumn::layOut()
{
    for (size_t i = 0; i < m_items.size() && i < m_tops.size(); ++i) {
        QWidget *widget = m_items[i].widget;
        if (!widget)
            continue;
        widget->setGeometry(0, m_tops[i], m_width, m_items[i].height);
    }
}

void LazyColumn::drop(Item &item)
{
    if (QWidget *widget = item.widget)
        discard(widget);
    item.widget = nullptr;
}

void LazyColumn::orderTabStops()
{
    // The last stop before the column in the chain; the stops of the items go after it.
    QWidget *previous = nullptr;
    for (QWidget *widget = previousInFocusChain(); widget != this && !widget->isWindow();
         widget = widget->previousInFocusChain()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && !isAncestorOf(widget)) {
            previous = widget;
            break;
        }
    }
    const QWidget *window = this->window();
    const auto chain = [&](QWidget *stop) {
        if (!(stop->focusPolicy() & Qt::TabFocus) || stop->window() != window)
            return;
        if (previous)
            QWidget::setTabOrder(previous, stop);
        previous = stop;
    };
    for (const Item &item : m_items) {
        if (!item.widget)
            continue;
        chain(item.widget);
        for (QWidget *child : item.widget->findChildren<QWidget *>())
            chain(child);
    }
}
