/*
 * Joins the message list, the composer and a header into one chat panel and keeps them in step
 * with the project model. Changes in the model arrive as signals and lead to small follow-up
 * methods that recompute their result from the model, so running one again is harmless. Text and
 * files travel the other way: the composer emits them, and send() passes them on as a question or
 * as files to be filed. A one-shot timer covers the change no signal reports, a running reply
 * growing too old. Drag events share one flag, set on entry and cleared on leaving or dropping.
 */
#include "views/chat/chat_view.h"

#include "core/account/roles.h"
#include "core/models/chat_list_model.h"
#include "core/chat/composer_rules.h"
#include "core/chat/reply_rules.h"
#include "core/edits/chat_edits.h"
#include "core/edits/chat_filing.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "views/chat/chat_list.h"
#include "views/chat/chat_styles.h"
#include "views/chat/composer.h"
#include "views/chat/message_field.h"
#include "views/controls/push_button.h"
#include "views/controls/label_p.h"
#include "views/controls/skeleton.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

//! Where a user message and a reply will stand while the chat loads.
QWidget *loadingPlaceholder(const ChatStyles &styles, QWidget *parent)
{
    const ChatPanelStyle &style = styles.panel;
    auto *placeholder = new QWidget(parent);
    placeholder->setAccessibleName(ChatView::tr("Loading"));
    auto *column = new QVBoxLayout(placeholder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.skeletonSpacing);
    // Aligned right, where the user's bubble would stand; the lines below stand for the reply.
    column->addWidget(new Skeleton(styles.skeleton, style.bubbleSkeleton.width(), style.bubbleSkeleton.height(),
                                   style.bubbleSkeletonRadius, placeholder),
                      0, Qt::AlignRight);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(style.skeletonLineSpacing);
    // Width 0 marks a full line: with no alignment the layout stretches it over the column. The
    // widths 0, 0 and 170 thus give two full lines and a short one held to the left.
    for (const int width : {0, 0, style.skeletonShortLine})
        lines->addWidget(new Skeleton(styles.skeleton, width, style.skeletonLine, style.skeletonLineRadius, placeholder),
                         0, width ? Qt::AlignLeft : Qt::Alignment());
    column->addLayout(lines);
    return placeholder;
}

//! The highlight over the panel while a drop would be taken; it takes no mouse events.
class DropHighlight : public QWidget
{
public:
    DropHighlight(const ChatPanelStyle &style, QWidget *parent)
        : QWidget(parent)
        , m_style(style)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Starts hidden; setDropping() shows it and the view's resizeEvent() sizes it, as it is in
        // no layout.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so half its width is added to keep the whole stroke
        // inside: 8 + 2 / 2 = 9, which puts the outer edge of the border 8 from the panel's edge.
        const qreal inset = m_style.dropInset + m_style.dropBorderWidth / 2;
        const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
        QPen pen(m_style.dropBorder, m_style.dropBorderWidth);
        // Qt counts dashes in pen widths, not pixels: 6 / 2 gives a dash of 3 and 4 / 2 a gap of
        // 2. The border width must therefore not be zero.
        pen.setDashPattern({m_style.dropDash / m_style.dropBorderWidth, m_style.dropGap / m_style.dropBorderWidth});
        painter.setPen(pen);
        painter.setBrush(m_style.dropFill);
        painter.drawRoundedRect(box, m_style.dropRadius, m_style.dropRadius);
        painter.setFont(m_style.dropFont);
        // Replaces the dashed border pen, so the text has to come after the rectangle.
        painter.setPen(m_style.dropText);
        painter.drawText(box, Qt::AlignCenter, ChatView::tr("Drop to attach"));
    }

private:
    const ChatPanelStyle &m_style;
};

//! The local files among \a urls, in order.
QStringList localFiles(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        // Other URLs, such as web links, are left out. A drop of nothing else gives an empty list,
        // which adds no files.
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

// The recorder and the people are declared before the list and the composer, so they are already
// built when these receive them. Keep that order in the class, since it decides the order of
// construction, not this list.
ChatView::ChatView(const ChatStyles &styles, ProjectModel &model, const QHash<QString, Person> &people, bool canClose,
                   Recorder::CaptureFactory capture, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_model(model)
    , m_people(people)
    , m_recorder(std::move(capture))
    , m_listModel(new ChatListModel(model, this))
    , m_list(new ChatList(styles, model, m_people, *m_listModel, this))
    , m_composer(new Composer(styles, m_recorder, model.project().id, this))
    , m_dropHighlight(new DropHighlight(styles.panel, this))
{
    setAcceptDrops(true);
    setAutoFillBackground(false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // header() also creates m_subtitle, which followFocus() writes to, so it has to run before the
    // first call of that method below.
    m_header = header(canClose);
    column->addWidget(m_header);
    column->addWidget(m_list, 1);
    column->addWidget(m_composer);

    connect(m_list, &ChatList::opened, this, &ChatView::opened);
    connect(m_list, &ChatList::answered, this, &ChatView::answer);
    connect(m_composer, &Composer::sent, this, &ChatView::send);
    connect(m_composer, &Composer::attachRequested, this, &ChatView::pickFiles);
    m_deadline.setSingleShot(true);
    // Once the deadline passes, the same chat gives a different busy answer. followChat() works it
    // out again and arms the timer for the next deadline, and the list shows its rows anew for the
    // changed time.
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        followChat();
        m_list->reshow();
    });
    connect(&model, &ProjectModel::chatChanged, this, &ChatView::followChat);
    connect(&model, &ProjectModel::liveChanged, this, &ChatView::followChat);
    connect(&model, &ProjectModel::loadedChanged, this, &ChatView::placeLead);
    connect(&model, &ProjectModel::composeChanged, this, &ChatView::takeCompose);
    connect(&model, &ProjectModel::unreadChanged, this, &ChatView::markRead);
    connect(&model, &ProjectModel::filesChanged, this, &ChatView::followFocus);

    // The signals above report only later changes, so the present state of the model is taken over
    // by hand once. Text already waiting in the model reaches the composer here too.
    m_composer->setCanAttach(canEdit());
    followFocus();
    followChat();
    takeCompose();
}

ChatView::~ChatView()
{
    // The rows and the composer go before the list model and the recorder they read.
    delete m_list;
    // Left to QWidget's destructor, these children would go only after the view's own members,
    // m_recorder among them, were destroyed.
    delete m_composer;
}

QList<QWidget *> ChatView::tabRegions() const
{
    return {m_header, m_list, m_composer};
}

QWidget *ChatView::header(bool canClose)
{
    const ChatPanelStyle &style = m_styles.panel;
    auto *bar = new QWidget(this);
    bar->setFixedHeight(style.headerHeight);
    auto *row = new QHBoxLayout(bar);
    // The bottom margin of 1 keeps the row off the pixel where paintEvent() draws the dividing
    // line.
    row->setContentsMargins(style.headerLeft, 0, style.headerRight, 1);
    row->setSpacing(style.headerSpacing);
    row->addWidget(styledLabel(tr("Vantoly"), style.title, style.titleColor, bar));
    m_subtitle = styledLabel({}, style.subtitle, style.muted, bar);
    m_subtitle->setMinimumWidth(0);
    // The label takes whatever width is left and its text asks for none, so a long file name
    // cannot force the panel wider.
    m_subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_subtitle, 1);
    // Without the button m_hide stays null, and hideButton() returns null.
    if (canClose) {
        m_hide = new PushButton(m_styles.hover, QString(), bar);
        m_hide->setSymbol(QStringLiteral("sidebar.right"));
        m_hide->setFixedSize(style.hideSize, style.hideSize);
        // The tooltip only names the shortcut; this method does not bind the key. Qt writes it the
        // platform's way, with Command in place of Ctrl on macOS.
        m_hide->setToolTip(tr("Hide chat (%1)").arg(QKeySequence(Qt::CTRL | Qt::Key_J).toString(QKeySequence::NativeText)));
        m_hide->setAccessibleName(tr("Hide chat"));
        connect(m_hide, &QAbstractButton::clicked, this, &ChatView::closed);
        row->addWidget(m_hide);
    }
    return bar;
}

void ChatView::setFocusFile(const std::optional<QString> &fileId)
{
    // The id is kept even when the tree does not hold the file. The header then reads as for the
    // whole project until filesChanged brings the file, while questions still carry the id.
    m_focus = fileId;
    followFocus();
}

std::optional<QString> ChatView::focusName() const
{
    if (!m_focus)
        return std::nullopt;
    const auto file = m_model.files().constFind(*m_focus);
    if (file == m_model.files().cend())
        return std::nullopt;
    return file->name;
}

void ChatView::followFocus()
{
    const std::optional<QString> name = focusName();
    // The header gets the full name and the placeholder a shortened one. With no name found they
    // fall back to the whole project.
    m_subtitle->setText(QStringLiteral("· ") + name.value_or(tr("whole project")));
    m_composer->setPlaceholder(name ? tr("Ask about %1").arg(ComposerRules::shortName(*name))
                                    : tr("Ask anything about the project"));
}

bool ChatView::isBusy() const
{
    return ReplyRules::busy(m_model.chat(), m_now());
}

void ChatView::setClock(std::function<QDateTime()> now)
{
    // Copied here and moved only on the next line, as both the view and the list need the clock.
    // followChat() comes last so that it already reads the new time.
    m_now = now;
    m_list->setClock(std::move(now));
    followChat();
}

bool ChatView::canEdit() const
{
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    // The leading colons pick the free function on roles, which this method's own name would
    // otherwise hide. Someone who is not a member of the project may not edit.
    return member && ::canEdit(member->roles);
}

void ChatView::followChat()
{
    // The clock is read once, so the busy state and the wait for the next deadline are judged at
    // the same moment.
    const QDateTime now = m_now();
    m_composer->setBusy(ReplyRules::busy(m_model.chat(), now));
    watchDeadline(now);
    placeLead();
}

void ChatView::watchDeadline(const QDateTime &now)
{
    const std::optional<QDateTime> next = ReplyRules::nextDeadline(m_model.chat(), now);
    // Stops a timer still running for a reply that no longer has a deadline.
    if (!next) {
        m_deadline.stop();
        return;
    }
    // A deadline 90 seconds ahead gives 90000. One already past gives 0 and fires on the next turn
    // of the event loop. The upper bound, about 24 days, keeps the count within an int; firing
    // that early only arms the timer again.
    const qint64 wait = std::clamp<qint64>(now.msecsTo(*next), 0, std::numeric_limits<int>::max());
    m_deadline.start(std::chrono::milliseconds(wait));
}

void ChatView::placeLead()
{
    const bool placeholder = !m_model.loaded();
    const bool intro = m_model.loaded() && m_model.chat().isEmpty();
    // followChat() comes here on every change of the chat or of a live reply, so a lead that is
    // already right is left alone instead of being rebuilt. The last test compares with what the
    // list really holds, in case the flags alone would miss a difference.
    if (placeholder == m_showsPlaceholder && intro == m_showsIntro && (placeholder || intro) == bool(m_list->lead()))
        return;
    m_showsPlaceholder = placeholder;
    m_showsIntro = intro;
    if (placeholder) {
        m_list->setLead(loadingPlaceholder(m_styles, nullptr));
    } else if (intro) {
        QLabel *line = styledLabel(tr("Ask Vantoly anything about %1: draft a doc, plan a sprint, check a design "
                                      "against the stories.")
                                       .arg(m_model.project().name),
                                   m_styles.panel.intro, m_styles.panel.muted, nullptr);
        line->setWordWrap(true);
        m_list->setLead(line);
    } else {
        m_list->setLead(nullptr);
    }
}

void ChatView::takeCompose()
{
    const std::optional<QString> compose = m_model.compose();
    if (!compose)
        return;
    m_composer->setDraft(*compose);
    // Cleared so the text is taken once. Should this signal composeChanged again, the second call
    // finds nothing and returns above.
    m_model.setCompose(std::nullopt);
}

void ChatView::send(const QString &text, const QStringList &paths)
{
    // Files take the filing route with the text as their message; the focused file goes only with
    // a plain question.
    if (!paths.isEmpty()) {
        ChatFiling(m_model).sendFromChat(paths, text);
        return;
    }
    ProjectEdits::of(m_model).chat().ask(text, m_focus, std::nullopt, QStringLiteral("chat"), std::nullopt);
}

void ChatView::answer(const QString &option)
{
    // A chosen option is asked like typed text but bypasses the composer, so an unsent draft and
    // waiting files stay as they are.
    ProjectEdits::of(m_model).chat().ask(option, m_focus, std::nullopt, QStringLiteral("chat"), std::nullopt);
}

void ChatView::markRead()
{
    // Messages that arrive while the panel is hidden stay unread until showEvent() calls this
    // again.
    if (isVisible() && m_model.unread() > 0)
        ProjectEdits::of(m_model).chat().markRead();
}

void ChatView::attach(const QStringList &paths)
{
    m_composer->attach(paths);
}

void ChatView::pickFiles()
{
    // The dialog deletes itself on closing, which sets this QPointer back to null. Until then
    // further requests do nothing, so there is at most one dialog.
    if (m_dialog)
        return;
    m_dialog = new QFileDialog(this, tr("Attach files"));
    m_dialog->setFileMode(QFileDialog::ExistingFiles);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QFileDialog::filesSelected, this, &ChatView::attach);
    // Returns at once; the chosen files come later through filesSelected, and cancelling adds
    // none.
    m_dialog->open();
}

void ChatView::setDropping(bool dropping)
{
    m_dropping = dropping;
    m_dropHighlight->setVisible(dropping);
    m_dropHighlight->raise();
}

void ChatView::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasUrls() || !canEdit())
        return;
    event->acceptProposedAction();
    setDropping(true);
}

void ChatView::dragMoveEvent(QDragMoveEvent *event)
{
    // The flag set on entry saves checking the data and the rights again on every move.
    if (m_dropping)
        event->acceptProposedAction();
}

void ChatView::dragLeaveEvent(QDragLeaveEvent *)
{
    setDropping(false);
}

void ChatView::dropEvent(QDropEvent *event)
{
    // Qt sends a drop in place of a leave event, so the highlight has to be cleared here as well.
    setDropping(false);
    // Asked again because the member's roles may have changed since the drag entered.
    if (!canEdit()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    attach(localFiles(event->mimeData()->urls()));
}

void ChatView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_styles.panel.background);
    // The last row of the header: y = 39 for a height of 40.
    painter.fillRect(QRect(0, m_styles.panel.headerHeight - 1, width(), 1), m_styles.panel.line);
}

void ChatView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_dropHighlight->setGeometry(rect());
}

void ChatView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible here, so markRead() passes its own check.
    markRead();
    m_list->scrollToEnd();
}
