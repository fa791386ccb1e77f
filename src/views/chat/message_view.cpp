/*
 * Shows one chat message and updates it in place as newer states arrive. show() picks one of two
 * forms: a user message is rebuilt whole by showUser() when its text or attachments change, while
 * a reply gets a skeleton from showReply() once and then has its parts brought up to date by
 * placeGroups(), placeCards() and followOutbox(). m_groups and m_groupWidgets run in parallel and
 * record what is on screen, so that an update can be compared with the last one. refreshUploads()
 * and refreshTree() work from the message that show() stored.
 */
#include "views/chat/message_view.h"

#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "views/chat/attachment_chip.h"
#include "views/chat/caret.h"
#include "views/chat/chat_styles.h"
#include "views/chat/drafts_card.h"
#include "views/chat/pills.h"
#include "views/chat/upload_card.h"
#include "views/controls/push_button.h"
#include "views/controls/spinner.h"
#include "views/markdown/markdown_view.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

namespace {

using Kind = ReplyRules::Group::Kind;

//! The user's text on the bubble colour, selectable, as wide as it needs up to the
//! width it is given.
class Bubble : public QLabel
{
public:
    Bubble(const MessageStyle &style, const QString &text, QWidget *parent)
        : QLabel(text, parent)
        , m_style(style)
    {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFont(style.bubbleFont);
        setContentsMargins(style.bubblePadding);
        setCursor(Qt::IBeamCursor);
        QPalette palette = this->palette();
        palette.setColor(QPalette::WindowText, style.bubbleText);
        setPalette(palette);
        // Not a fixed height: that would hold the bubble to its one-line size hint when
        // the row gives it less than its natural width. Its height follows its width.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        // Measured in a rectangle of 1 << 20 px a side, so that only the text's own line breaks
        // split it. The extra pixel keeps the label from wrapping its longest line: a 120 px line
        // with 14 px margins gives 120 + 1 + 28 = 149.
        const QRect natural = fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignLeft, text());
        const QMargins margins = contentsMargins();
        return {natural.width() + 1 + margins.left() + margins.right(),
                heightForWidth(natural.width() + 1 + margins.left() + margins.right())};
    }
    QSize minimumSizeHint() const override
    {
        const QMargins margins = contentsMargins();
        // Room for about four characters, so a narrow chat can squeeze the bubble and make it
        // wrap.
        return {margins.left() + margins.right() + fontMetrics().averageCharWidth() * 4, 0};
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel::paintEvent() opens its own, as a
            // widget can have one active painter at a time.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const QRectF box = rect();
            const qreal r = m_style.bubbleRadius, tail = m_style.bubbleTail;
            QPainterPath path;
            // Runs clockwise from the top left. Qt's angles grow counter-clockwise from three
            // o'clock, so each corner sweeps by -90, and arcTo() draws the straight side up to its
            // start. The bottom right corner alone takes bubbleTail as its radius.
            path.moveTo(box.left() + r, box.top());
            path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
            path.arcTo(QRectF(box.right() - 2 * tail, box.bottom() - 2 * tail, 2 * tail, 2 * tail), 0, -90);
            path.arcTo(QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
            path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
            path.closeSubpath();
            painter.fillPath(path, m_style.bubbleFill);
        }
        QLabel::paintEvent(event);
    }

private:
    const MessageStyle &m_style;
};

//! A run of steps, each a check mark and its text on at most two lines.
class StepLines : public QWidget
{
public:
    StepLines(const MessageStyle &style, const QStringList &steps, QWidget *parent)
        : QWidget(parent)
        , m_style(style)
        , m_steps(steps)
        , m_check(Icon::symbol(QStringLiteral("checkmark"), style.stepColor, style.stepCheckSize))
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(steps.join(u'\n'));
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        // Shares lines() and textWidth() with paintEvent(), so the height asked for matches what
        // is drawn. Three steps of 1, 2 and 1 lines with a line spacing of 18 and a stepSpacing of
        // 6 take 4 * 18 + 2 * 6 = 84 px; no steps take 0.
        int height = 0;
        for (const QString &step : m_steps)
            height += lines(step, textWidth(width)).size() * QFontMetrics(m_style.stepFont).lineSpacing();
        return height + m_style.stepSpacing * std::max<qsizetype>(0, m_steps.size() - 1);
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(m_style.stepFont);
        painter.setPen(m_style.stepColor);
        const QFontMetrics metrics(m_style.stepFont);
        const int left = m_style.stepCheckSize + m_style.stepGap;
        int y = 0;
        for (const QString &step : m_steps) {
            // Centres the check mark on the step's first line, however many lines follow.
            m_check.paint(&painter, QRect(0, y + (metrics.height() - m_style.stepCheckSize) / 2, m_style.stepCheckSize,
                                          m_style.stepCheckSize));
            for (const QString &line : lines(step, textWidth(width()))) {
                painter.drawText(QRect(left, y, textWidth(width()), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                                 line);
                y += metrics.lineSpacing();
            }
            y += m_style.stepSpacing;
        }
    }

private:
    // At least 1, so the text layout isn't given a zero or negative width.
    int textWidth(int width) const { return std::max(1, width - m_style.stepCheckSize - m_style.stepGap); }

    //! \a text wrapped at \a width onto at most the style's lines, the last cut with "…".
    QStringList lines(const QString &text, int width) const
    {
        QTextLayout layout(text, m_style.stepFont);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        QStringList lines;
        layout.beginLayout();
        // Qt breaks the text line by line. On the last line allowed, the whole rest of the text is
        // taken, not just the part that fitted, so elidedText() adds its "…" only when something
        // is really left over; simplified() turns breaks within that rest into spaces.
        // stepMaxLines has to be at least 1, as the test would never match with 0.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (lines.size() == m_style.stepMaxLines - 1) {
                lines.append(QFontMetrics(m_style.stepFont)
                                 .elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, width));
                break;
            }
            lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
        }
        layout.endLayout();
        // A step yields at least one line, which keeps a row free beside its check mark.
        if (lines.isEmpty())
            lines.append(QString());
        return lines;
    }

    const MessageStyle &m_style;
    QStringList m_steps;
    QIcon m_check;
};

//! A text group: the markdown, and the caret under it while the reply is being written.
class TextGroup : public QWidget
{
public:
    TextGroup(const ChatStyles &styles, const QString &text, bool caret, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
        , m_column(new QVBoxLayout(this))
        , m_markdown(new MarkdownView(text, DocScale::chat, styles.markdown, this))
    {
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(0);
        m_column->addWidget(m_markdown);
        setCaret(caret);
    }

    //! A newer text of the same group: the blocks that stayed keep their views.
    void setText(const QString &text, bool caret)
    {
        m_markdown->setMarkdown(text);
        setCaret(caret);
    }

private:
    void setCaret(bool shown)
    {
        // Without a change the caret is left alone, so a text that keeps growing doesn't recreate
        // it each time.
        if (shown == bool(m_caret))
            return;
        if (!shown) {
            // The column holds the markdown at 0, the space at 1 and the caret at 2. Deleting the
            // caret takes its own item out of the layout, but the space has to be removed by hand,
            // or another would pile up with each new caret.
            delete m_caret;
            m_caret = nullptr;
            delete m_column->takeAt(1); // the space above it
            return;
        }
        m_column->addSpacing(m_styles.message.caretTop);
        m_caret = new Caret(m_styles.message, this);
        m_column->addWidget(m_caret, 0, Qt::AlignLeft);
        m_caret->show();
    }

    const ChatStyles &m_styles;
    QVBoxLayout *m_column;
    MarkdownView *m_markdown;
    Caret *m_caret = nullptr;
};

} // namespace

MessageView::MessageView(const ChatStyles &styles, ProjectModel &model, const QHash<QString, Person> &people,
                         const QHash<QString, ChatUpload> &uploads, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_model(model)
    , m_people(people)
    , m_uploads(uploads)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Tells of changes in the project's outbox, not just of this message; followOutbox() works out
    // whether they matter here.
    connect(&ProjectEdits::of(model).outbox(), &Outbox::pendingChanged, this, &MessageView::followOutbox);
}

int MessageView::heightForWidth(int width) const
{
    // Falls back to the size hint while nothing in the column depends on its width.
    return m_column->hasHeightForWidth() ? m_column->heightForWidth(width) : m_column->sizeHint().height();
}

Caret *MessageView::caret() const
{
    // Only the last group can hold a caret, as placeGroups() gives it to no other. Null when there
    // are no groups or the last one has none.
    return m_groupWidgets.isEmpty() ? nullptr : m_groupWidgets.last()->findChild<Caret *>();
}

bool MessageView::isThinking() const
{
    // isHidden() reads the row's own state; isVisible() would also be false while the window isn't
    // on screen.
    return m_thinking && !m_thinking->isHidden();
}

void MessageView::show(const ChatMessage &message, const std::optional<LiveFrame> &live, bool isLast,
                       const QDateTime &now)
{
    const bool user = message.role == QLatin1String("user");
    // A view reused for the other role starts afresh. clear() deletes the retry button along with
    // the column but leaves its pointer, so that is reset here; followOutbox() would otherwise
    // touch a deleted widget.
    if (m_built && user != m_user) {
        clear(m_column);
        m_retry = nullptr;
        m_built = false;
    }
    m_user = user;
    if (user) {
        const bool changed = !m_built || message.text != m_message.text || message.attachments != m_message.attachments;
        m_message = message;
        m_isLast = isLast;
        if (changed)
            showUser();
        m_built = true;
        return;
    }
    const bool working = ReplyRules::working(message, live, now);
    const QList<ReplyRules::Group> groups = ReplyRules::groups(message, live);
    // Compared with the state of the last call, so this has to come before the members are
    // updated. isLast and working count because they decide whether choices are shown.
    const bool cardsChanged = !m_built || message.cards != m_message.cards || isLast != m_isLast || working != m_working;
    m_message = message;
    m_isLast = isLast;
    if (!m_built)
        showReply();
    m_built = true;
    placeGroups(groups, working);
    // Set before placeCards(), which reads m_working.
    m_working = working;
    placeCards(cardsChanged);
    followOutbox();
}

void MessageView::clear(QLayout *layout)
{
    // takeAt() hands over ownership, so the item is deleted along with its widget; for a nested
    // layout the item is the layout itself, emptied first by the recursion.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
    // Only emptying the whole view drops these. Clearing the cards column alone must keep the
    // groups, which is why placeCards() empties m_uploadCards itself.
    if (layout == m_column) {
        m_groupsColumn = nullptr;
        m_cardsColumn = nullptr;
        m_thinking = nullptr;
        m_groupWidgets.clear();
        m_uploadCards.clear();
        m_groups.clear();
    }
}

void MessageView::showUser()
{
    clear(m_column);
    const MessageStyle &style = m_styles.message;
    m_column->setContentsMargins(style.userIndent, 0, 0, 0);
    m_column->setSpacing(style.userSpacing);
    const QHash<QString, ChatUpload> &uploads = m_uploads;
    for (const QString &id : m_message.attachments) {
        // An attachment without a record is left out; refreshUploads() runs this method again and
        // adds it once the record is there.
        const auto upload = uploads.constFind(id);
        if (upload != uploads.cend())
            m_column->addWidget(new AttachmentChip(m_styles.chip, *upload, this), 0, Qt::AlignRight);
    }
    if (!m_message.text.isEmpty()) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the spare width and pushes the bubble to the right.
        row->addStretch(1);
        row->addWidget(new Bubble(style, m_message.text, this));
        m_column->addLayout(row);
    }
    // The view may already be on screen when it is rebuilt, and children added then start out
    // hidden. Only direct children are shown, so that parts a chip keeps hidden stay so.
    for (QWidget *child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
}

void MessageView::showReply()
{
    // Sets the order of a reply once: groups, thinking row, cards, retry. Empty columns and hidden
    // widgets hold the places, so later updates fill them without rearranging the column.
    const MessageStyle &style = m_styles.message;
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(style.replySpacing);
    m_groupsColumn = new QVBoxLayout;
    m_groupsColumn->setSpacing(style.replySpacing);
    m_column->addLayout(m_groupsColumn);

    m_thinking = new QWidget(this);
    auto *row = new QHBoxLayout(m_thinking);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(style.thinkingSpacing);
    row->addWidget(new Spinner(m_styles.spinner, style.thinkingSpinner, m_thinking));
    auto *label = new QLabel(tr("Thinking…"), m_thinking);
    label->setFont(style.thinkingFont);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.muted);
    label->setPalette(palette);
    row->addWidget(label);
    row->addStretch(1);
    m_thinking->hide();
    m_column->addWidget(m_thinking);

    m_cardsColumn = new QVBoxLayout;
    m_cardsColumn->setSpacing(style.replySpacing);
    m_column->addLayout(m_cardsColumn);

    m_retry = new PushButton(m_styles.link, tr("Retry"), this);
    m_retry->hide();
    m_column->addWidget(m_retry, 0, Qt::AlignLeft);
    // flush() gets no message id: it concerns the project's outbox, not this message alone.
    connect(m_retry, &PushButton::clicked, this, [this] { ProjectEdits::of(m_model).outbox().flush(); });
}

void MessageView::followOutbox()
{
    // Runs on outbox changes and at the end of show(), when the message id may be new. The null
    // test covers user messages, which have no button.
    if (m_retry)
        m_retry->setVisible(ProjectEdits::of(m_model).outbox().pendingChat(m_message.id));
}

QWidget *MessageView::groupWidget(const ReplyRules::Group &group, bool caret)
{
    // The caret applies to text only; a run of steps ignores it.
    if (group.kind == ReplyRules::Group::Kind::steps)
        return new StepLines(m_styles.message, group.steps, this);
    return new TextGroup(m_styles, group.text, caret, this);
}

void MessageView::placeGroups(const QList<ReplyRules::Group> &groups, bool working)
{
    const bool endsInText = !groups.isEmpty() && groups.last().kind == ReplyRules::Group::Kind::text;
    const bool caret = working && endsInText;
    // Goes by position and touches only groups that differ. Say the text "A" with a caret is
    // followed by new steps: group 0 is equal, but wantsCaret is false and hadCaret true, so
    // setText() takes the caret away; group 1 lies past the old end and is appended. The reply no
    // longer ends in text, so the thinking row shows while work goes on.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const bool last = i == groups.size() - 1;
        const bool wantsCaret = last && caret;
        const bool hadCaret = i == m_groups.size() - 1 && m_caretShown;
        if (i < m_groups.size() && m_groups.at(i) == groups.at(i) && wantsCaret == hadCaret)
            continue;
        // A text that grows keeps its view.
        if (i < m_groups.size() && m_groups.at(i).kind == Kind::text && groups.at(i).kind == Kind::text) {
            // The cast holds because the widget at i was built for the group at i, whose kind is
            // text.
            static_cast<TextGroup *>(m_groupWidgets.at(i))->setText(groups.at(i).text, wantsCaret);
            continue;
        }
        QWidget *widget = groupWidget(groups.at(i), wantsCaret);
        // Shown now: a layout counts a child that was never shown as empty.
        widget->show();
        if (i < m_groupWidgets.size()) {
            // replaceWidget() returns the old widget's layout item and leaves the widget itself
            // alive, so both are deleted.
            delete m_groupsColumn->replaceWidget(m_groupWidgets.at(i), widget);
            delete m_groupWidgets.at(i);
            m_groupWidgets[i] = widget;
        } else {
            m_groupsColumn->addWidget(widget);
            m_groupWidgets.append(widget);
        }
    }
    while (m_groupWidgets.size() > groups.size())
        delete m_groupWidgets.takeLast();
    // Stored last, as the loop compares with the old groups and the old caret.
    m_groups = groups;
    m_caretShown = caret;
    m_thinking->setVisible(working && !endsInText);
}

void MessageView::placeCards(bool force)
{
    // Without force the cards stay and only those of uploads are renewed. refreshUploads() may
    // call back with force set, which goes straight to the rebuild, so the two can't loop.
    if (!force) {
        if (!m_uploadCards.isEmpty())
            refreshUploads();
        return;
    }
    clear(m_cardsColumn);
    m_uploadCards.clear();
    const QHash<QString, ChatUpload> &uploads = m_uploads;
    for (const ChatCard &card : m_message.cards.value_or(QList<ChatCard>())) {
        if (const auto *drafts = std::get_if<ChatCard::Drafts>(&card.value)) {
            auto *view = new DraftsCard(m_styles.drafts, m_model, m_people, drafts->files, this);
            connect(view, &DraftsCard::opened, this, &MessageView::opened);
            m_cardsColumn->addWidget(view);
        } else if (const auto *choices = std::get_if<ChatCard::Choices>(&card.value)) {
            // Choices are left out once another message follows and while the reply is being
            // written; show() forces a rebuild when either changes.
            if (!m_isLast || m_working)
                continue;
            auto *pills = new Pills(m_styles.pill, choices->options, this);
            connect(pills, &Pills::answered, this, &MessageView::answered);
            m_cardsColumn->addWidget(pills);
        } else if (const auto *upload = std::get_if<ChatCard::Upload>(&card.value)) {
            const auto record = uploads.constFind(upload->uploadId);
            if (record == uploads.cend())
                continue;
            auto *view = new UploadCard(m_styles, m_model, *record, this);
            connect(view, &UploadCard::opened, this, &MessageView::opened);
            m_cardsColumn->addWidget(view);
            m_uploadCards.append(view);
        }
    }
    // Each branch that adds to the column adds a widget, so widget() isn't null here.
    for (int i = 0; i < m_cardsColumn->count(); ++i)
        m_cardsColumn->itemAt(i)->widget()->show();
}

void MessageView::refreshUploads()
{
    if (m_user) {
        showUser();
        return;
    }
    const QHash<QString, ChatUpload> &uploads = m_uploads;
    // Counts the upload cards that could be shown now. Two in the message with one known record
    // match the single card on screen, which is updated in place; when the second record arrives,
    // 2 differs from 1 and a rebuild puts the new card where it belongs.
    qsizetype known = 0;
    for (const ChatCard &card : m_message.cards.value_or(QList<ChatCard>())) {
        const auto *upload = std::get_if<ChatCard::Upload>(&card.value);
        known += upload && uploads.contains(upload->uploadId);
    }
    if (known != m_uploadCards.size()) {
        placeCards(true);
        return;
    }
    for (UploadCard *card : std::as_const(m_uploadCards)) {
        const auto record = uploads.constFind(card->upload().id);
        if (record != uploads.cend())
            card->setUpload(*record);
    }
}

void MessageView::refreshTree()
{
    // Neither a user message nor one not yet built has a cards column to fill.
    if (m_user || !m_built)
        return;
    const QList<ChatCard> cards = m_message.cards.value_or(QList<ChatCard>());
    if (std::any_of(cards.cbegin(), cards.cend(),
                    [](const ChatCard &card) { return std::holds_alternative<ChatCard::Drafts>(card.value); })) {
        // A drafts card reads the model only while it is built, so it has to be replaced. The
        // rebuild makes new upload cards too, hence the return.
        placeCards(true);
        return;
    }
    for (UploadCard *card : std::as_const(m_uploadCards))
        card->refresh();
}
