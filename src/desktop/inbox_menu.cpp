/*
 * Builds the tray's panel and replaces its whole content when the drafts, the inbox's error, the
 * account's phase or the appearance change. rebuild reads the account and the inbox afresh, makes
 * a new m_content and points the member widgets into it; a change in what is being approved only
 * switches button and spinner in the rows there are. The rows keep a reference to the panel's
 * m_styles, so that object is assigned to in place. Clicks go back through MacApp, to the inbox
 * for an approval and to its windows for the rest.
 */
#include "desktop/inbox_menu.h"

#include "core/account/account.h"
#include "desktop/mac_app.h"
#include "desktop/tab_order.h"
#include "views/controls/label_p.h"
#include "views/controls/plain_text.h"
#include "views/controls/project_tile.h"
#include "views/controls/push_button.h"
#include "views/controls/spinner.h"
#include "views/controls/vantoly_mark.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// A bare widget paints nothing by itself: the line shows because autoFillBackground fills it with
// the palette's Window colour.
QWidget *divider(const TrayStyles &styles, QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, styles.line);
    line->setPalette(palette);
    return line;
}

} // namespace

// The row copies the draft, so it still knows what to approve or open when the inbox's list has
// changed. The styles are kept by reference and have to outlive the row.
DraftItem::DraftItem(MacApp &mac, const Theme &theme, const TrayStyles &styles, ImageCache *images,
                     const Inbox::Draft &draft, QWidget *parent)
    : PaintedButton(parent)
    , m_styles(styles)
    , m_draft(draft)
    , m_approve(new PushButton(theme.styles().limeSmall, tr("Approve"), this))
    , m_spinner(new Spinner(theme.styles().spinner, 14, this))
{
    setToolTip(plainToolTip(tr("Open %1").arg(draft.name)));
    setAccessibleName(draft.name);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(10);
    const Project &project = draft.project;
    auto *tile = new ProjectTile(theme.styles().tile, images, project.key, project.name, project.color,
                                 project.logo().value_or(QUrl()), styles.tileSize, this);
    // Mouse events pass through the tile to the row, so a click on it opens the draft.
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(styledLabel(draft.name, styles.calloutMedium, styles.ink, this));
    // The number goes in first, then both names in one call, so a "%3" inside an author's name is
    // not taken for a place to fill. Version 3 by Ann in Site becomes "v3 by Ann · Site".
    texts->addWidget(styledLabel(tr("v%1 by %2 · %3").arg(draft.v).arg(draft.author, project.name), styles.caption,
                                 styles.secondary, this));
    if (!draft.note.isEmpty()) {
        QLabel *note = styledLabel(draft.note, styles.caption, styles.secondary, this);
        note->setWordWrap(true);
        // At most two lines of a wrapped note show: with a line spacing of 15 the label stops at
        // 30 pixels.
        note->setMaximumHeight(2 * note->fontMetrics().lineSpacing());
        texts->addWidget(note);
    }
    row->addLayout(texts, 1);
    row->addSpacing(6);
    row->addWidget(m_approve, 0, Qt::AlignVCenter);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    // Finds labels at any depth, but just those that exist by now, so it has to follow the last
    // one added.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The lambdas hold mac by reference, so it must outlive the row. They read m_draft at the time
    // of the click.
    connect(m_approve, &QAbstractButton::clicked, this, [this, &mac] { mac.inbox().approve(m_draft); });
    connect(this, &QAbstractButton::clicked, this,
            [this, &mac] { mac.open(m_draft.project.id, m_draft.fileId, false); });
    // paintEvent depends on the hover state, so a change of it has to ask for a repaint; qOverload
    // picks the update() without arguments.
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    setApproving(false);
}

// One of the two is visible at a time, and the layout gives a hidden widget no space. Hiding a
// button that has the keyboard focus makes Qt look for another stop, which leads to
// InboxMenu::focusNextPrevChild.
void DraftItem::setApproving(bool approving)
{
    m_approve->setVisible(!approving);
    m_spinner->setVisible(approving);
}

// Only the hover background is painted here; the tile, the texts and the button are child widgets
// that draw themselves on top.
void DraftItem::paintEvent(QPaintEvent *)
{
    if (!isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_styles.rowHover);
    painter.drawRoundedRect(QRectF(rect()), m_styles.draftRadius, m_styles.draftRadius);
}

// The title is kept as the button's own text, which paintEvent reads back. The styles are held by
// reference and have to outlive the row.
MenuRow::MenuRow(const TrayStyles &styles, const QString &symbol, const QString &title, const QString &shortcut,
                 QWidget *parent)
    : PaintedButton(parent)
    , m_styles(styles)
    , m_symbol(symbol)
    , m_shortcut(shortcut)
{
    setText(title);
    setAccessibleName(title);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

// The 12 pixels are the margins of 6 above and below that paintEvent takes off again: a body font
// 17 high gives a row of 29.
QSize MenuRow::sizeHint() const
{
    const QFontMetrics metrics(m_styles.body);
    return {m_styles.width, metrics.height() + 12};
}

void MenuRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it dims the symbol, the title and the shortcut alike.
    if (!isEnabled())
        painter.setOpacity(0.45);
    if (isHighlighted() && isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_styles.menuHover);
        painter.drawRoundedRect(QRectF(rect()), m_styles.menuRadius, m_styles.menuRadius);
    }
    // In a row 280 wide with a symbolWidth of 16, inner runs from 8 to 272 and the title starts at
    // 8 + 16 + 6 = 30. The shortcut ends at the right edge of the same box.
    const QRect inner = rect().adjusted(8, 6, -8, -6);
    const int iconSize = 14;
    const QRect iconBox(inner.left(), inner.top(), m_styles.symbolWidth, inner.height());
    Icon::symbol(m_symbol, m_styles.ink, iconSize).paint(&painter, iconBox);
    painter.setFont(m_styles.body);
    painter.setPen(m_styles.ink);
    const QRect textBox = inner.adjusted(m_styles.symbolWidth + 6, 0, 0, 0);
    painter.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (!m_shortcut.isEmpty()) {
        painter.setPen(m_styles.secondary);
        painter.drawText(textBox, Qt::AlignRight | Qt::AlignVCenter, m_shortcut);
    }
}

// The panel keeps references to mac and theme, so both must outlive it.
InboxMenu::InboxMenu(MacApp &mac, Theme &theme, ImageCache *images, std::function<void()> quit, QWidget *parent)
    : QWidget(parent)
    , m_mac(mac)
    , m_theme(theme)
    , m_images(images)
    , m_quitApp(std::move(quit))
    , m_styles(TrayStyles::build(theme.appearance()))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The panel always takes its content's size hint, so it grows and shrinks with each rebuild.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    Inbox &inbox = mac.inbox();
    connect(&inbox, &Inbox::draftsChanged, this, &InboxMenu::rebuild);
    connect(&inbox, &Inbox::errorChanged, this, &InboxMenu::rebuild);
    connect(&inbox, &Inbox::approvingChanged, this, &InboxMenu::showApproving);
    connect(&mac.account(), &Account::phaseChanged, this, &InboxMenu::rebuild);
    // Palettes already filled from the old colours do not follow m_styles, so the content is built
    // again after the assignment.
    connect(&theme, &Theme::appearanceChanged, this, [this](Appearance appearance) {
        m_styles = TrayStyles::build(appearance);
        rebuild();
    });
    rebuild();
}

// Searching under the current list leaves out rows of an earlier content that still waits for its
// deletion. Without a list the result is empty.
QList<DraftItem *> InboxMenu::items() const
{
    return m_list ? m_list->widget()->findChildren<DraftItem *>() : QList<DraftItem *>();
}

void InboxMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_styles.surface);
}

void InboxMenu::rebuild()
{
    // Later: the change may come from inside one of the rows being replaced.
    if (m_content) {
        // Hidden and out of the layout at once, the old content no longer counts for the panel's
        // size, though it lives until the event loop deletes it.
        m_content->hide();
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    // Both pointed into the old content, and the branches below set just one of them again.
    m_list = nullptr;
    m_placeholder = nullptr;
    // A reference to the member, not a copy: the rows built below keep it after this function
    // returns.
    const TrayStyles &s = m_styles;
    const bool signedIn = m_mac.account().phase() == Account::Phase::signedIn;
    const QList<Inbox::Draft> drafts = m_mac.inbox().drafts();

    m_content = new QWidget(this);
    m_content->setFixedWidth(s.width);
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(s.padding, s.padding, s.padding, s.padding);
    header->setSpacing(8);
    header->addWidget(new VantolyMark(m_theme.styles().mark, s.markSize, m_content));
    header->addWidget(styledLabel(QStringLiteral("Vantoly"), s.headline, s.ink, m_content));
    header->addStretch(1);
    m_waiting = styledLabel(tr("%1 waiting").arg(drafts.size()), s.captionStrong, s.waiting, m_content);
    // The label is made in every case and only hidden, so waitingLabel() has something to return
    // when signed out or with no drafts.
    m_waiting->setVisible(signedIn && !drafts.isEmpty());
    header->addWidget(m_waiting);
    column->addLayout(header);
    column->addWidget(divider(s, m_content));

    if (signedIn && !drafts.isEmpty()) {
        // Made without a parent, since the scroll area takes ownership in setWidget.
        auto *rows = new QWidget;
        auto *stack = new QVBoxLayout(rows);
        stack->setContentsMargins(6, 6, 6, 6);
        stack->setSpacing(2);
        for (const Inbox::Draft &draft : drafts)
            stack->addWidget(new DraftItem(m_mac, m_theme, s, m_images, draft, rows));
        m_list = new QScrollArea(m_content);
        m_list->setFrameShape(QFrame::NoFrame);
        m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_list->setWidgetResizable(true);
        m_list->setWidget(rows);
        // setWidget turns the rows' background filling on, so switching it off has to come after.
        // The surface painted by the panel then shows through.
        m_list->viewport()->setAutoFillBackground(false);
        rows->setAutoFillBackground(false);
        // Wrapped notes take the height they need at the panel's width.
        const int wanted = stack->hasHeightForWidth() ? stack->totalHeightForWidth(s.width) : rows->sizeHint().height();
        // With a listHeight of 300, rows that want 180 get a list of 180 and no scroll bar; rows
        // that want 420 get 300 and scroll.
        m_list->setVerticalScrollBarPolicy(wanted > s.listHeight ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        m_list->setFixedHeight(std::min(wanted, s.listHeight));
        column->addWidget(m_list);
    } else if (signedIn) {
        m_placeholder = new QWidget(m_content);
        auto *empty = new QVBoxLayout(m_placeholder);
        empty->setContentsMargins(s.padding, s.padding, s.padding, s.padding);
        empty->setSpacing(4);
        empty->addWidget(styledLabel(tr("Nothing to sign off"), s.calloutMedium, s.ink, m_placeholder));
        QLabel *hint = styledLabel(tr("Drafts that need you show up here, and you'll get a notification."), s.caption,
                                   s.secondary, m_placeholder);
        hint->setWordWrap(true);
        empty->addWidget(hint);
        column->addWidget(m_placeholder);
    } else {
        QLabel *signIn = styledLabel(tr("Sign in to see what's waiting for you."), s.callout, s.secondary, m_content);
        signIn->setContentsMargins(s.padding, s.padding, s.padding, s.padding);
        m_placeholder = signIn;
        column->addWidget(signIn);
    }

    const std::optional<QString> error = m_mac.inbox().error();
    m_error = styledLabel(error.value_or(QString()), s.caption, s.error, m_content);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(s.padding, 0, s.padding, 6);
    // The error shows whether or not the user is signed in, under the list or what replaces it.
    m_error->setVisible(error.has_value());
    column->addWidget(m_error);
    column->addWidget(divider(s, m_content));

    auto *commands = new QVBoxLayout;
    commands->setContentsMargins(6, 6, 6, 6);
    commands->setSpacing(0);
    m_ask = new MenuRow(s, QStringLiteral("mic"), tr("Ask Vantoly…"), QString(), m_content);
    // Asking needs an account; opening the window and quitting stay possible when signed out.
    m_ask->setEnabled(signedIn);
    m_open = new MenuRow(s, QStringLiteral("macwindow"), tr("Open Vantoly"), QString(), m_content);
    // NativeText follows the platform: Qt::CTRL stands for the Command key on macOS and Ctrl
    // elsewhere. The row only displays this text.
    m_quit = new MenuRow(s, QStringLiteral("power"), tr("Quit Vantoly"),
                         QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText), m_content);
    connect(m_ask, &QAbstractButton::clicked, this, [this] { m_mac.openWindow(QStringLiteral("ask")); });
    connect(m_open, &QAbstractButton::clicked, this, [this] { m_mac.openWindow(QStringLiteral("main")); });
    connect(m_quit, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a panel made without a quit action
        // ignores the click.
        if (m_quitApp)
            m_quitApp();
    });
    for (MenuRow *row : {m_ask, m_open, m_quit})
        commands->addWidget(row);
    column->addLayout(commands);

    m_layout->addWidget(m_content);
    // New rows start with the button showing, so approvals still under way have to be marked again
    // after each rebuild.
    showApproving();
    update();
}

// Sets every row both ways, so a draft whose approval ended without success gets its button back.
void InboxMenu::showApproving()
{
    const QSet<QString> approving = m_mac.inbox().approving();
    for (DraftItem *item : items())
        item->setApproving(approving.contains(item->draft().id()));
}

// Qt comes here for Tab and also when the focused widget is hidden or disabled. In the second case
// the nearest stop is tried first; without one, or for a plain Tab, the usual order applies.
bool InboxMenu::focusNextPrevChild(bool next)
{
    QWidget *from = QApplication::focusWidget();
    if (from && (!from->isVisible() || !from->isEnabled())) {
        if (QWidget *near = stopNear(from)) {
            near->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}
