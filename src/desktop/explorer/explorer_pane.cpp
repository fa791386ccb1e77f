/*
 * Builds the explorer's column and carries control between its widgets and ExplorerState. What the
 * user does calls the state; the state's signals come back here and bring up the toast, an alert,
 * a file dialog or a name field. m_style is one object that the parts refer to, so a new look is
 * assigned into it and applyStyle() then sets again what was copied out. The field, menu and
 * dialogs sit in QPointers, which turn null once those are deleted; for the dialogs that also
 * tells whether one is already open.
 */
#include "desktop/explorer/explorer_pane.h"

#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "desktop/desk_state.h"
#include "desktop/explorer/delete_toast.h"
#include "desktop/explorer/explorer_model.h"
#include "desktop/explorer/explorer_state.h"
#include "desktop/explorer/explorer_view.h"
#include "desktop/explorer/name_field.h"
#include "desktop/explorer/timeline.h"
#include "views/controls/context_menu.h"
#include "views/controls/push_button.h"

#include <QAction>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

using Color::Token;

// Members are built in the order the class declares them, and m_model dereferences m_state, so
// m_state has to stay declared before it.
ExplorerPane::ExplorerPane(DeskState &desk, const Styles &styles, QWidget *parent)
    : QWidget(parent),
      m_desk(desk),
      m_styles(&styles),
      m_style(ExplorerStyle::build(styles)),
      m_state(new ExplorerState(desk, this)),
      m_model(new ExplorerModel(*m_state, this))
{
    auto *column = new QVBoxLayout(this);
    // The right margin keeps a strip free for the separating line that paintEvent() draws there.
    column->setContentsMargins(0, 0, m_style.line, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    m_view = new ExplorerView(*m_state, *m_model, m_style, this);
    column->addWidget(m_view, 1);

    m_toast = new DeleteToast(m_style, this);
    column->addWidget(m_toast);
    m_timeline = new Timeline(desk, m_style, this);
    column->addWidget(m_timeline);

    m_delete = new QAction(tr("Delete"), this);
    m_delete->setShortcut(QKeySequence::Delete);
    // The key works only while the focus is inside the pane, so pressing Delete elsewhere in the
    // window doesn't remove a node.
    m_delete->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_delete->setEnabled(m_state->canEdit());
    addAction(m_delete);
    connect(m_delete, &QAction::triggered, m_state, &ExplorerState::removeSelected);

    // The view reports a key, not a row number, as rows shift when the list changes. A key no
    // longer listed gives a negative row and is ignored.
    connect(m_view, &ExplorerView::lineClicked, this, [this](const QString &key) {
        const int row = m_model->rowOf(key);
        if (row < 0)
            return;
        const ExplorerLine &line = m_model->line(row);
        // Placeholders and the name field ignore clicks. The line that unfolds a level carries
        // that level's key in node.id, empty for the top level.
        if (line.kind == ExplorerLine::Kind::node)
            m_state->click(line.node.id);
        else if (line.kind == ExplorerLine::Kind::root)
            m_state->setSelected(std::nullopt);
        else if (line.kind == ExplorerLine::Kind::more)
            m_state->toggleEverything(line.node.id);
    });
    connect(m_view, &ExplorerView::lineDoubleClicked, this, [this](const QString &key) {
        const int row = m_model->rowOf(key);
        if (row >= 0 && m_model->line(row).kind == ExplorerLine::Kind::node)
            m_state->doubleClick(m_model->line(row).node.id);
    });
    connect(m_view, &QWidget::customContextMenuRequested, this, &ExplorerPane::showMenu);
    // A name field's key, "c" or "r:" plus the id, differs from a node's "n:" key, so the field
    // arrives as an inserted row even when it replaces a node's line.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, &ExplorerPane::showField);
    connect(m_toast, &DeleteToast::undo, m_state, &ExplorerState::undo);
    // This fires when a deletion is recorded and again when it is undone or its time is up; with
    // none left, the toast goes out.
    connect(m_state, &ExplorerState::deletedChanged, this, [this] {
        const auto &deleted = m_state->deleted();
        m_toast->present(deleted ? std::optional<QString>(deleted->record.name) : std::nullopt);
    });
    connect(m_state, &ExplorerState::failureChanged, this, &ExplorerPane::showFailure);
    connect(m_state, &ExplorerState::importingChanged, this, &ExplorerPane::showImport);
    connect(m_state, &ExplorerState::downloadRequested, this, &ExplorerPane::askWhereToSave);
    applyStyle();
}

void ExplorerPane::restyle(const Styles &styles)
{
    // Only the address is kept, for alert sheets opened later, so the object must live as long as
    // the pane or until the next restyle().
    m_styles = &styles;
    m_style = ExplorerStyle::build(styles);
    applyStyle();
}

void ExplorerPane::applyStyle()
{
    // The parts read the style through a reference; what they copied is set again here.
    QPalette palette = m_view->palette();
    palette.setColor(QPalette::Base, m_style.colors[Token::side]);
    m_view->setPalette(palette);
    m_title->setFont(m_style.title);
    palette = m_title->palette();
    palette.setColor(QPalette::WindowText, m_style.colors[Token::muted]);
    m_title->setPalette(palette);
    m_toast->restyle();
    m_timeline->restyle();
    if (m_field)
        m_field->restyle();
    m_view->viewport()->update();
    update();
}

// Left to the QWidget destructor, the view would outlive m_style, a member that is gone by then.
ExplorerPane::~ExplorerPane()
{
    // The list's widgets answer their own removal; they go before the state they talk to.
    delete m_view;
}

QWidget *ExplorerPane::buildHeader()
{
    // headerButton() parents its buttons to m_header, so this has to exist before the first call.
    m_header = new QWidget(this);
    m_header->setFixedHeight(m_style.headerHeight);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(m_style.headerLeading, 0, m_style.headerTrailing, 0);
    row->setSpacing(m_style.headerSpacing);
    m_title = new QLabel(tr("EXPLORER"), m_header);
    // With its own width ignored, the title doesn't force a minimum on the pane; resizeEvent()
    // hides it when it no longer fits.
    m_title->setMinimumWidth(0);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1);
    row->addSpacing(m_style.headerGap);

    if (m_state->canEdit()) {
        connect(headerButton(QStringLiteral("doc.badge.plus"), tr("New file")), &QAbstractButton::clicked, this,
                [this] { m_state->startCreate(QStringLiteral("file"), m_state->here()); });
        connect(headerButton(QStringLiteral("folder.badge.plus"), tr("New folder")), &QAbstractButton::clicked, this,
                [this] { m_state->startCreate(QStringLiteral("folder"), m_state->here()); });
        PushButton *stories = headerButton(QStringLiteral("checklist"), tr("New story or epic"));
        connect(stories, &QAbstractButton::clicked, this, [this, stories] {
            auto *menu = new QMenu(this);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->addAction(tr("New story"), m_state,
                            [this] { m_state->startCreate(QStringLiteral("story"), m_state->here()); });
            menu->addAction(tr("New epic"), m_state,
                            [this] { m_state->startCreate(QStringLiteral("epic"), m_state->here()); });
            // popup() returns at once, so the menu lives on the heap and deletes itself on
            // closing, which also clears m_menu.
            m_menu = menu;
            menu->popup(stories->mapToGlobal(QPoint(0, stories->height())));
        });
        connect(headerButton(QStringLiteral("square.and.arrow.up"), tr("Upload files")), &QAbstractButton::clicked,
                this, [this] { m_state->setImporting(m_state->here()); });
    }
    connect(headerButton(QStringLiteral("arrow.down.right.and.arrow.up.left"), tr("Collapse folders")),
            &QAbstractButton::clicked, m_state, &ExplorerState::collapseAll);
    // The buttons join the row here in the order headerButton() collected them.
    for (PushButton *button : std::as_const(m_buttons))
        row->addWidget(button);
    return m_header;
}

PushButton *ExplorerPane::headerButton(const QString &symbol, const QString &help)
{
    auto *button = new PushButton(m_style.iconButton, QString(), m_header);
    button->setSymbol(symbol);
    button->setFixedSize(m_style.buttonSize, m_style.buttonSize);
    button->setToolTip(help);
    button->setAccessibleName(help);
    m_buttons.append(button);
    return button;
}

void ExplorerPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The title shows whole or not at all.
    const int buttons = int(m_buttons.size()) * (m_style.buttonSize + m_style.headerSpacing);
    // Five buttons of 24 with a spacing of 2 take 130. In a pane 260 wide, with a line of 1,
    // margins of 12 and 8 and a gap of 4, the room is 105 and a title of 70 shows; at 220 it is 65
    // and the title hides.
    const int room = width() - m_style.line - m_style.headerLeading - m_style.headerTrailing - m_style.headerGap
                     - buttons;
    m_title->setVisible(QFontMetrics(m_style.title).horizontalAdvance(m_title->text()) <= room);
}

void ExplorerPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.colors[Token::side]);
    painter.fillRect(QRect(width() - m_style.line, 0, m_style.line, height()), m_style.colors[Token::line]);
}

void ExplorerPane::showField()
{
    // A name field's line came in: the field stands over it.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const ExplorerLine &line = m_model->line(row);
        if (line.kind != ExplorerLine::Kind::field)
            continue;
        const QModelIndex index = m_model->index(row);
        // Rows are also inserted for other reasons while a name is being typed; a field already in
        // place is kept with its text.
        if (m_view->indexWidget(index))
            return;
        const bool rename = line.renaming.has_value();
        // The state's new name is empty for a creation and the current name for a rename.
        auto *field = new NameField(m_style, m_state->newName(), line.text);
        if (!rename)
            field->setPlaceholderText(line.text);
        // Each edit goes to the state, because the commit slots take no argument and read the name
        // from there.
        connect(field, &QLineEdit::textChanged, m_state, &ExplorerState::setNewName);
        // Return or Escape leaves the keyboard on the list, not on whatever comes first
        // in the window once the field is gone.
        const auto keepFocus = [this, field] {
            if (field->hasFocus())
                m_view->setFocus(Qt::OtherFocusReason);
        };
        // Slots run in the order they were connected. The focus must move before the state's slots
        // below, which take the field's line out of the list.
        connect(field, &NameField::committed, m_view, keepFocus);
        connect(field, &NameField::cancelled, m_view, keepFocus);
        connect(field, &NameField::committed, m_state,
                rename ? &ExplorerState::commitRename : &ExplorerState::commitCreate);
        connect(field, &NameField::cancelled, m_state,
                rename ? &ExplorerState::cancelRename : &ExplorerState::cancelCreate);
        if (rename) {
            // Once the field's line is the node's again, the keyboard is back on it.
            const auto backToLine = [this, key = ExplorerLine::nodeKey(*line.renaming)] {
                if (const int row = m_model->rowOf(key); row >= 0)
                    m_view->setCurrentIndex(m_model->index(row));
            };
            connect(field, &NameField::committed, m_view, backToLine);
            connect(field, &NameField::cancelled, m_view, backToLine);
        }
        m_view->setIndexWidget(index, NameField::row(m_style, line.depth, line.symbol, field));
        m_view->scrollTo(index);
        m_field = field;
        return;
    }
}

void ExplorerPane::showMenu(const QPoint &pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    // Empty space gives an invalid index, and the test stops before asking for its row. That and
    // every line that isn't a node get the top level's menu.
    const bool node = index.isValid() && m_model->line(index.row()).kind == ExplorerLine::Kind::node;
    const QList<ExplorerState::MenuItem> items = node ? m_state->menu(m_model->line(index.row()).node.id)
                                                      : m_state->folderMenu(std::nullopt);
    auto *menu = new ContextMenu(m_style.colors[Token::stRed], this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const ExplorerState::MenuItem &item : items) {
        if (item.isSeparator()) {
            menu->addSeparator();
            continue;
        }
        QAction *action = item.destructive ? menu->addDestructiveAction(item.text) : menu->addAction(item.text);
        // An item with nothing to run, such as the read-only notice, shows disabled.
        action->setEnabled(bool(item.run));
        if (item.run)
            connect(action, &QAction::triggered, m_state, item.run);
    }
    m_menu = menu;
    menu->popup(m_view->viewport()->mapToGlobal(pos));
}

void ExplorerPane::showFailure()
{
    const std::optional<QString> failure = m_state->failure();
    // Clearing the failure emits the same signal and ends here. An open box is not joined by a
    // second one.
    if (!failure || m_failureBox)
        return;
    // A new node kept to be sent when the server is back may be sent again from here.
    if (*failure == Outbox::Kept().message()) {
        // Accepting sends the waiting writes again; the cancel button reads OK, as it only closes
        // the box.
        m_failureBox = new AlertSheet(*m_styles, tr("Not saved yet"), *failure, tr("Retry"), this);
        m_failureBox->cancelButton()->setText(tr("OK"));
        connect(m_failureBox, &QDialog::accepted, this, [this] { ProjectEdits::of(m_desk.model()).outbox().flush(); });
    } else {
        m_failureBox = new AlertSheet(*m_styles, tr("Couldn't do that"), *failure, this);
    }
    m_failureBox->setAttribute(Qt::WA_DeleteOnClose);
    // setFailure() ignores an equal value, so without this reset the same message could not show a
    // second time.
    connect(m_failureBox, &QDialog::finished, m_state, [this] { m_state->setFailure(std::nullopt); });
    m_failureBox->open();
}

void ExplorerPane::showImport()
{
    // Two levels of optional: none means no upload is being chosen, while a value holding none
    // means an upload into the top level.
    const std::optional<FolderId> folder = m_state->importing();
    if (!folder || m_fileDialog)
        return;
    m_fileDialog = new QFileDialog(this, tr("Upload files"));
    m_fileDialog->setFileMode(QFileDialog::ExistingFiles);
    m_fileDialog->setWindowModality(Qt::WindowModal);
    m_fileDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_fileDialog, &QFileDialog::filesSelected, this,
            [this, into = *folder](const QStringList &files) { m_desk.drop(files, into); });
    // Runs on cancel too; otherwise asking for the same folder again would be no change and open
    // nothing.
    connect(m_fileDialog, &QFileDialog::finished, m_state, [this] { m_state->setImporting(std::nullopt); });
    m_fileDialog->open();
}

void ExplorerPane::askWhereToSave(const QString &fileId)
{
    // Upload and download share m_fileDialog, so one of them at a time is open.
    if (m_fileDialog)
        return;
    m_fileDialog = new QFileDialog(this, tr("Download"));
    m_fileDialog->setAcceptMode(QFileDialog::AcceptSave);
    // For a file that is gone meanwhile, value() gives an empty row and so no suggested name.
    m_fileDialog->selectFile(m_state->model().files().value(fileId).name);
    m_fileDialog->setWindowModality(Qt::WindowModal);
    m_fileDialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_fileDialog, &QFileDialog::fileSelected, m_state,
            [this, fileId](const QString &path) { m_state->download(fileId, path); });
    m_fileDialog->open();
}
