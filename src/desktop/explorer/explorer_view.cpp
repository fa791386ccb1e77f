/*
 * Turns mouse, keyboard and drag events on the list of tree lines into signals, calls on the
 * ExplorerState and drops handed to TreeDrop. A left press records the line's key, the release
 * arms a one-shot timer that emits lineClicked, and a double click stops that timer and emits its
 * own signal. Between events the pressed line is held by key, not by row, because rows may shift
 * meanwhile. Keyboard moves go through goTo, which sets the current index and, for nodes and the
 * project's line, the selection in the state. Row changes in the model, as well as showing and
 * hiding, decide whether the placeholder pulse runs.
 */
#include "desktop/explorer/explorer_view.h"

#include "core/project/project_model.h"
#include "desktop/explorer/explorer_delegate.h"
#include "desktop/explorer/explorer_model.h"
#include "desktop/explorer/explorer_state.h"
#include "desktop/explorer/explorer_style.h"
#include "desktop/explorer/tree_drop.h"
#include "views/controls/painted_button.h"
#include "views/controls/skeleton_pulse.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>

ExplorerView::ExplorerView(ExplorerState &state, ExplorerModel &model, const ExplorerStyle &style, QWidget *parent)
    : QListView(parent), m_state(state), m_model(model), m_style(style), m_pulse(new SkeletonPulse(style.skeleton, this))
{
    setModel(&model);
    setItemDelegate(new ExplorerDelegate(style, *m_pulse, this));
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(tr("Files"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_click.setSingleShot(true);
    connect(&m_click, &QTimer::timeout, this, [this] { Q_EMIT lineClicked(m_clickKey); });

    // QWidget::update has several overloads; this picks the one without arguments, which repaints
    // the whole viewport on each pulse step.
    connect(m_pulse, &SkeletonPulse::changed, viewport(), qOverload<>(&QWidget::update));
    connect(&model, &QAbstractItemModel::rowsInserted, this, &ExplorerView::followLoading);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, &ExplorerView::followLoading);
    connect(&model, &QAbstractItemModel::modelReset, this, &ExplorerView::followLoading);
}

// The model is used here, so it must outlive the view. Child widgets are deleted by the base
// destructor, when this class's own members are already gone; a row change they cause would
// otherwise call followLoading on a half-destroyed object.
ExplorerView::~ExplorerView()
{
    // The name field going with the list may still change the lines; this view no longer listens.
    disconnect(&m_model, nullptr, this, nullptr);
}

bool ExplorerView::isPulsing() const
{
    return m_pulse->isRunning();
}

void ExplorerView::followLoading()
{
    // Row 0 is the project's line, so placeholders show at row 1. The count is tested first so
    // that line(1) is not asked of a shorter list.
    const bool loading = m_model.rowCount() > 1 && m_model.line(1).kind == ExplorerLine::Kind::skeleton;
    // Rows arriving while the list is hidden do not start the pulse; showEvent asks again once it
    // is visible.
    if (loading && isVisible())
        m_pulse->start();
    else
        m_pulse->stop();
}

void ExplorerView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    followLoading();
}

void ExplorerView::hideEvent(QHideEvent *event)
{
    QListView::hideEvent(event);
    m_pulse->stop();
}

void ExplorerView::doItemsLayout()
{
    QListView::doItemsLayout();
    // The room past the last line is part of the content, so the scroll bar's range and
    // whether it shows come from one height; stretching the range after Qt set it made
    // the bar show and hide for ever where the lines fit but the room did not.
    const QSize lines = contentsSize();
    resizeContents(lines.width(), lines.height() + m_style.bottomSpace);
    updateGeometries();
}

QString ExplorerView::keyAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? m_model.line(index.row()).key : QString();
}

FolderId ExplorerView::folderAt(const QPoint &pos) const
{
    const QModelIndex index = indexAt(pos);
    return index.isValid() ? m_model.line(index.row()).dropFolder() : std::nullopt;
}

// On a placeholder, field or "more" line only the current index moves, and the state keeps its
// former selection.
void ExplorerView::goTo(int row)
{
    // Callers may pass a row outside the list; nothing changes then.
    if (row < 0 || row >= m_model.rowCount())
        return;
    const QModelIndex index = m_model.index(row);
    setCurrentIndex(index);
    scrollTo(index);
    const ExplorerLine &line = m_model.line(row);
    if (line.kind == ExplorerLine::Kind::node)
        m_state.setSelected(line.node.id);
    else if (line.kind == ExplorerLine::Kind::root)
        m_state.setSelected(std::nullopt);
}

void ExplorerView::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = isKeyboardFocus(event->reason());
    // The keyboard starts on the selected line, else the open file's, else the first.
    if (m_keyboardFocus && !currentIndex().isValid()) {
        // An active line is only remembered while the search goes on, since a selected line
        // further down wins: active at 3 and selected at 7 gives 7, active at 3 alone gives 3,
        // neither gives 0.
        int row = 0;
        for (int i = 0; i < m_model.rowCount(); ++i) {
            const ExplorerLine &line = m_model.line(i);
            if (line.selected || line.active) {
                row = i;
                if (line.selected)
                    break;
            }
        }
        // Done before the base handler runs, because that picks a current item by itself when
        // there is none.
        setCurrentIndex(m_model.index(row));
    }
    QListView::focusInEvent(event);
}

void ExplorerView::keyPressEvent(QKeyEvent *event)
{
    m_keyboardFocus = true;
    viewport()->update();
    const QModelIndex current = currentIndex();
    if (!current.isValid()) {
        QListView::keyPressEvent(event);
        return;
    }
    const int row = current.row();
    // A copy, not a reference: toggling, renaming or a click's receiver may change the model's
    // lines while this one is still in use.
    const ExplorerLine line = m_model.line(row);
    // The keypad flag is masked out so that Enter on the numeric keypad counts as plain, as do
    // arrow keys on macOS, which carry the flag too.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    const bool menuKey = event->key() == Qt::Key_Menu
                         || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    // Tested before the modifiers are judged, since Shift+F10 is not a plain key.
    if (menuKey) {
        Q_EMIT customContextMenuRequested(visualRect(current).center());
    } else if (!plain) {
        QListView::keyPressEvent(event);
        return;
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (line.kind != ExplorerLine::Kind::skeleton && line.kind != ExplorerLine::Kind::field)
            Q_EMIT lineClicked(line.key);
    } else if (event->key() == Qt::Key_F2) {
        if (line.kind == ExplorerLine::Kind::node && m_state.canEdit())
            m_state.startRename(line.node.id);
    } else if (event->key() == Qt::Key_Right) {
        // The first Right opens a closed folder, the next steps to its first child. A following
        // line that is no deeper means the open folder has nothing to step into, and the current
        // line stays.
        if (line.isFolder() && !line.open)
            m_state.toggle(line.node.id);
        else if (line.isFolder() && row + 1 < m_model.rowCount() && m_model.line(row + 1).depth > line.depth)
            goTo(row + 1);
    } else if (event->key() == Qt::Key_Left) {
        if (line.isFolder() && line.open) {
            m_state.toggle(line.node.id);
        } else if (line.kind == ExplorerLine::Kind::node || line.kind == ExplorerLine::Kind::more) {
            // Up to the folder's line; from the top level, the project's line. A "more"
            // line's node names its level ("" for the top).
            const FolderId folder = line.kind == ExplorerLine::Kind::node ? line.node.parentId
                                    : line.node.id.isEmpty()               ? FolderId()
                                                                           : FolderId(line.node.id);
            // rowOf gives a negative row for a folder without a line; max turns that into row 0.
            goTo(folder ? std::max(m_model.rowOf(ExplorerLine::nodeKey(*folder)), 0) : 0);
        }
    } else {
        QListView::keyPressEvent(event);
        // The base class has moved the current index by itself; goTo repeats the move so that the
        // selection in the state follows.
        if (currentIndex() != current && currentIndex().isValid())
            goTo(currentIndex().row());
        return;
    }
    event->accept();
}

void ExplorerView::mousePressEvent(QMouseEvent *event)
{
    m_doubled = false;
    m_keyboardFocus = false;
    if (event->button() == Qt::LeftButton) {
        m_pressKey = keyAt(event->position().toPoint());
        m_pressPos = event->position().toPoint();
    }
    QListView::mousePressEvent(event);
}

void ExplorerView::mouseMoveEvent(QMouseEvent *event)
{
    // Until the pointer has travelled the drag distance, counted as across plus down (6 and 5 make
    // 11), this is an ordinary move.
    const int row = m_model.rowOf(m_pressKey);
    if (!(event->buttons() & Qt::LeftButton) || row < 0
        || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance()) {
        QListView::mouseMoveEvent(event);
        return;
    }
    const ExplorerLine line = m_model.line(row);
    // The press is used up: later moves start no second drag, and a release finds an empty key and
    // arms no click.
    m_pressKey.clear();
    if (line.kind != ExplorerLine::Kind::node)
        return;
    m_state.setSelected(line.node.id);
    auto *drag = new QDrag(this);
    drag->setMimeData(TreeDrop::payload(m_state.model().project().id, line.node.id));
    // Blocks in its own event loop until the drag ends.
    drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
}

void ExplorerView::mouseReleaseEvent(QMouseEvent *event)
{
    QListView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || m_pressKey.isEmpty())
        return;
    // A double click arrives as press, release, double click, release. The flag keeps the last
    // release from arming the timer that the double click has just stopped.
    if (std::exchange(m_doubled, false))
        return;
    m_clickKey = m_pressKey;
    m_click.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void ExplorerView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_click.stop();
    m_doubled = true;
    const QString key = keyAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && !key.isEmpty())
        Q_EMIT lineDoubleClicked(key);
}

void ExplorerView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!TreeDrop::accepts(m_state, event->mimeData())) {
        event->ignore();
        return;
    }
    m_over = folderAt(event->position().toPoint());
    TreeDrop::enter(m_state, m_over);
    // Sets the move explicitly instead of taking the proposed action, so held modifier keys do not
    // change it.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ExplorerView::dragMoveEvent(QDragMoveEvent *event)
{
    if (!TreeDrop::accepts(m_state, event->mimeData())) {
        event->ignore();
        return;
    }
    const FolderId over = folderAt(event->position().toPoint());
    if (over != m_over) {
        // Leaving one place and entering the next, in that order, so the new one stays lit.
        TreeDrop::leave(m_state, m_over);
        m_over = over;
        TreeDrop::enter(m_state, m_over);
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ExplorerView::dragLeaveEvent(QDragLeaveEvent *event)
{
    // A leave event carries no position, so the folder remembered from the last enter or move is
    // the one to unlight.
    TreeDrop::leave(m_state, m_over);
    event->accept();
}

// The base handler is not called, so the drop does not also go through the view's own model-based
// handling. No folder under the pointer means the top level.
void ExplorerView::dropEvent(QDropEvent *event)
{
    TreeDrop::perform(m_state, event->mimeData(), folderAt(event->position().toPoint()));
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
