/*
 * Turns model changes into a new list height and input into requests. Rows that come, go or change
 * run fitList() and repaint the header, which the column draws itself. The event filter sees the
 * events of the list and its viewport first: there it keeps track of whether keyboard or mouse
 * holds the focus, and makes key presses and menu choices into moveRequested. A drop goes to the
 * m_drop callback instead. None of these paths touches the cards: a card moves only once the owner
 * of the column changes the model.
 */
#include "views/planning/board_column.h"

#include "core/models/board_column_model.h"
#include "core/planning/story_status.h"
#include "views/controls/painted_button.h"
#include "views/planning/board_card_delegate.h"
#include "views/planning/board_style.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

BoardColumn::BoardColumn(const BoardStyle &style, int status, Drop drop, QWidget *parent)
    : QWidget(parent), m_style(style), m_status(status), m_drop(std::move(drop)),
      m_model(new BoardColumnModel(this)), m_delegate(new BoardCardDelegate(style, this)), m_list(new QListView(this))
{
    setAcceptDrops(true);
    setMinimumHeight(style.columnMinHeight);
    auto *layout = new QVBoxLayout(this);
    const int padding = style.columnPadding;
    // The top margin leaves room for the header that paintEvent draws: with a padding of 10, a
    // header 18 high and a card spacing of 8, the list starts at 36.
    layout->setContentsMargins(padding, padding + headerHeight() + style.cardSpacing, padding, padding);
    layout->addWidget(m_list, 0, Qt::AlignTop);

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setAccessibleName(StoryStatus(StoryStatus::Value(status)).label());
    // A drag takes the selected card: a press selects it; the cards draw no selection.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::MoveAction);
    // List and viewport both refuse drops, so a drag over the cards reaches the column behind
    // them, which lights up and decides.
    m_list->setAcceptDrops(false);
    m_list->viewport()->setAcceptDrops(false);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Both are watched because focus and key events go to the list, while mouse presses go to its
    // viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT openRequested(m_model->card(index.row()).story.id); });
    // The header's count and points are painted by the column, not by the list, so the column
    // needs its own update besides the new height.
    const auto repaint = [this] {
        fitList();
        update();
    };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, repaint);
    connect(m_model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(m_model, &QAbstractItemModel::modelReset, this, repaint);
    // The model is still empty and has sent no signal, so this first call sets the empty drop
    // height and takes the list out of the Tab order.
    fitList();
}

// The taller of the two fonts decides, so that title and count fit on one line. The constructor's
// top margin and paintEvent both rely on this value.
int BoardColumn::headerHeight() const
{
    return std::max(QFontMetrics(m_style.columnTitle).height(), QFontMetrics(m_style.count).height());
}

// The delegate must know the new width before fitList() asks it for heights, as the option passed
// there carries none. A column 220 wide with a padding of 10 lays its cards out for 200.
void BoardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_delegate->setWidth(width() - 2 * m_style.columnPadding);
    fitList();
}

void BoardColumn::fitList()
{
    int height = 0;
    const QStyleOptionViewItem option;
    for (int row = 0; row < m_model->rowCount(); ++row)
        height += m_delegate->sizeHint(option, m_model->index(row)).height();
    // The list has no scroll bars, so it must be exactly as high as the sum of its rows. Without
    // rows the sum would be 0 and leave no visible space for the cards.
    m_list->setFixedHeight(m_model->rowCount() == 0 ? m_style.emptyDropHeight : height);
    // The keyboard has nothing to do in a column without cards.
    m_list->setFocusPolicy(m_model->rowCount() == 0 ? Qt::NoFocus : Qt::StrongFocus);
    // The cards' heights follow the width: lay them out again for it.
    m_list->doItemsLayout();
}

// m_keyboardFocus is not cleared when the focus leaves, so it counts only together with the list's
// actual focus.
bool BoardColumn::showsFocus() const
{
    return m_keyboardFocus && m_list->hasFocus();
}

void BoardColumn::setKeyboardFocus(bool on)
{
    if (m_keyboardFocus == on)
        return;
    m_keyboardFocus = on;
    m_delegate->setKeyboardFocus(on);
    m_list->viewport()->update();
}

bool BoardColumn::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::FocusIn) {
        // Focus back from a menu or another window keeps the mark it had.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            setKeyboardFocus(isKeyboardFocus(reason));
        // The keyboard starts on the first card when none is current.
        if (m_keyboardFocus && !m_list->currentIndex().isValid() && m_model->rowCount() > 0)
            m_list->setCurrentIndex(m_model->index(0));
    }
    // Only the mark is dropped here; the press goes on to the list, which selects the card for a
    // click or a drag.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonPress)
        setKeyboardFocus(false);
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        setKeyboardFocus(true);
        const auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = m_list->currentIndex();
        const int step = key->key() == Qt::Key_Right ? 1 : key->key() == Qt::Key_Left ? -1 : 0;
        // The keypad bit is masked out because arrow keys carry it on macOS. Other modifiers stay
        // in the comparison, so Ctrl+Shift+Right is left to the list.
        if (current.isValid() && step != 0 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
            const int status = m_status + step;
            // At the ends nothing is asked: Left in column 0 gives -1, and Right in the last of
            // five gives 5. The key is swallowed all the same, so the list doesn't act on it.
            if (status >= 0 && status < int(StoryStatus::allCases().size()))
                Q_EMIT moveRequested(m_model->card(current.row()).story.id, status);
            return true;
        }
        const bool menuKey = key->key() == Qt::Key_Menu
            || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
        if (current.isValid() && menuKey) {
            showMenu(current.row(), m_list->viewport()->mapToGlobal(m_list->visualRect(current).center()));
            return true;
        }
    }
    // The event may arrive at the list or at its viewport, so the position is taken from global
    // coordinates. It is consumed even between cards, where no menu opens.
    if (event->type() == QEvent::ContextMenu && (watched == m_list || watched == m_list->viewport())) {
        const auto *menu = static_cast<QContextMenuEvent *>(event);
        // From the keyboard the menu is the focused card's; from the mouse the card's under it.
        const QModelIndex index = menu->reason() == QContextMenuEvent::Keyboard
            ? m_list->currentIndex()
            : m_list->indexAt(m_list->viewport()->mapFromGlobal(menu->globalPos()));
        if (index.isValid()) {
            m_list->setCurrentIndex(index);
            showMenu(index.row(), menu->globalPos());
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void BoardColumn::showMenu(int row, const QPoint &where)
{
    // The id is copied now because popup() returns at once: by the time an action is chosen, the
    // row may hold another card or be gone.
    const QString id = m_model->card(row).story.id;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setAccessibleName(tr("Move %1").arg(m_model->card(row).story.meta.key));
    for (const StoryStatus::Value value : StoryStatus::allCases()) {
        QAction *action = menu->addAction(StoryStatus(value).label());
        action->setCheckable(true);
        action->setChecked(value == m_status);
        // The status the card already has is ticked but can't be chosen, so the menu never asks
        // for a move into the same column.
        action->setEnabled(value != m_status);
        connect(action, &QAction::triggered, this, [this, id, value] { Q_EMIT moveRequested(id, value); });
    }
    menu->popup(where);
}

void BoardColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset of half a pixel puts the line, 1 wide, on whole pixels: at a width of 220 the path
    // runs from 0.5 to 219.5, and its left stroke covers 0 to 1.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, m_over ? m_style.dropColumn : m_style.column);
    painter.setPen(QPen(m_over ? m_style.dropLine : m_style.columnLine, 1));
    painter.drawPath(shape);

    const int padding = m_style.columnPadding;
    const QRect header(padding + 4, padding, width() - 2 * padding - 8, headerHeight());
    painter.setPen(Qt::NoPen);
    // at() checks its index, so the status must lie between 0 and 4.
    painter.setBrush(m_style.dots.at(m_status));
    // The added 0.5 makes up for QRect::center() rounding down. With top 10 and height 17 it gives
    // 18, while the middle is 18.5; a dot of 7 then runs from 15 to 22.
    painter.drawEllipse(QRectF(header.left(), header.center().y() - m_style.dot / 2.0 + 0.5, m_style.dot, m_style.dot));
    int x = header.left() + m_style.dot + 6;
    painter.setFont(m_style.columnTitle);
    painter.setPen(m_style.page.ink);
    const QString title = StoryStatus(StoryStatus::Value(m_status)).label();
    painter.drawText(QRect(x, header.top(), header.right() - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    // The count follows the title's measured width, so it moves along with longer or translated
    // titles.
    x += QFontMetrics(m_style.columnTitle).horizontalAdvance(title) + 6;
    const QLocale locale;
    painter.setFont(m_style.count);
    painter.setPen(m_style.page.muted);
    painter.drawText(QRect(x, header.top(), header.right() - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     locale.toString(m_model->rowCount()));
    painter.setFont(m_style.columnPoints);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, tr("%1 pt").arg(locale.toString(m_model->points())));
}

void BoardColumn::setOver(bool over)
{
    if (m_over == over)
        return;
    m_over = over;
    update();
}

// Any text is let in and lights the column up; whether it is a card that may move here is decided
// only at the drop. Refusing the enter also keeps the later move and drop events away.
void BoardColumn::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->acceptProposedAction();
    setOver(true);
}

void BoardColumn::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void BoardColumn::dragLeaveEvent(QDragLeaveEvent *)
{
    setOver(false);
}

// The highlight is taken off first, because Qt sends no leave event after a drop. The callback's
// answer then tells the drag source whether the drop was taken.
void BoardColumn::dropEvent(QDropEvent *event)
{
    setOver(false);
    const QMimeData *data = event->mimeData();
    const QStringList texts = data->hasText() ? QStringList{data->text()} : QStringList{};
    if (m_drop(texts))
        event->acceptProposedAction();
    else
        event->ignore();
}
