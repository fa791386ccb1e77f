/*
 * Lists comments and lets a member with a role write new ones. refresh() picks the comments to
 * show from the model, and followRows() keeps or replaces their rows. send() empties the composer,
 * awaits the edit, and then hides the failure line, says the comment is kept for later, or reports
 * the error. The Outbox's pendingChanged updates the marks on the rows and, through m_keptShown,
 * takes the kept line away. For a reader m_composerBox, m_composer and m_send stay null.
 */
#include "views/homes/frame/comment_thread.h"

#include "core/backend/error_text.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/project/project_model.h"
#include "core/text/date_ago.h"
#include "views/controls/composer_box.h"
#include "views/controls/painted_button.h"
#include "views/controls/return_sends.h"
#include "views/controls/square_button.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/layouts/flex_flow.h"
#include "views/layouts/followed_rows.h"
#include "views/planning/story_table.h"
#include "views/project/project_refresh.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace Homes {

using Color::Token;

namespace {

//! Extra room between the lines of a comment's text.
constexpr qreal bodyLineGap = 3;

//! The name of the file a comment is on, as a plain button.
class FileNameButton : public PaintedButton
{
public:
    FileNameButton(Theme &theme, const QString &name, QWidget *parent = nullptr)
        : PaintedButton(parent)
        , m_theme(theme)
    {
        setText(name);
        setFont(theme.area<HomeStyles>().key);
        setCursor(Qt::PointingHandCursor);
    }
    // One pixel wider than the name, so at this size paintEvent() has room for all of it; in a
    // narrower button the name ends in an ellipsis.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(text()) + 1, fontMetrics().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_theme.styles().colors[Token::muted]);
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }

private:
    Theme &m_theme;
};

//! "Not saved yet" in the chip the backlog marks a story with that the server doesn't hold yet.
class UnsentChip : public QWidget
{
public:
    explicit UnsentChip(Theme &theme, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_theme(theme)
    {
        // The words are painted, not held in a label, so assistive tools need them as the
        // accessible name.
        setAccessibleName(StoryTable::unsentText());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        // Measured in the font paintEvent() draws with, plus 16 for the room around the words: a
        // text 70 wide gives a chip of 86 by 20.
        return {QFontMetrics(m_theme.area<HomeStyles>().meta).horizontalAdvance(StoryTable::unsentText()) + 16, 20};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        StoryTable::paintChip(painter, m_theme.area<HomeStyles>().meta, StoryTable::unsentText(),
                              m_theme.styles().colors[Token::muted], width(), height() / 2);
    }

private:
    Theme &m_theme;
};

} // namespace

CommentRow::CommentRow(const Context &context, const NoteComment &comment, QWidget *parent)
    : QWidget(parent)
    , m_comment(comment)
{
    Theme &theme = context.theme;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto *faceColumn = new QVBoxLayout;
    faceColumn->setContentsMargins(0, 1, 0, 0);
    faceColumn->addWidget(new OwnerFace(context, comment.author, 24));
    // Takes up the spare height, so the face stays beside the header when the comment is long.
    faceColumn->addStretch(1);
    row->addLayout(faceColumn);

    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    auto *names = new QWidget;
    auto *flow = new FlexFlow(6, 2, names);
    flow->addWidget(new Text(theme, theme.area<HomeStyles>().bodyStrong, Token::ink, comment.author));
    flow->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, comment.role));
    // A comment whose file has gone from the model keeps its author and role but names no file.
    if (comment.fileId && context.model.files().contains(*comment.fileId)) {
        // The word and the button share one widget, so the flow places them as a single item and
        // can't part them.
        auto *on = new QWidget;
        auto *onRow = new QHBoxLayout(on);
        onRow->setContentsMargins(0, 0, 0, 0);
        onRow->setSpacing(6);
        onRow->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, tr("on")));
        auto *file = new FileNameButton(theme, context.model.files().value(*comment.fileId).name);
        // Copied for the click handler, because `comment` is the caller's reference and may be
        // gone by then. The context can be captured by reference, as it outlives the home's views.
        const QString fileId = *comment.fileId;
        connect(file, &QAbstractButton::clicked, this, [&context, fileId] { context.nav.open(fileId); });
        onRow->addWidget(file);
        flow->addWidget(on);
    }
    header->addWidget(names, 1, Qt::AlignTop);
    m_unsent = new UnsentChip(theme);
    // Hidden explicitly, so that showing the row doesn't bring the chip up with it;
    // CommentThread::markUnsent() decides when it shows.
    m_unsent->hide();
    header->addWidget(m_unsent, 0, Qt::AlignTop);
    auto *age = new Text(theme, theme.area<HomeStyles>().meta, Token::muted,
                         Date::ago(QDateTime::fromMSecsSinceEpoch(qint64(comment.at)), context.now()));
    age->setContentsMargins(0, 1, 0, 0);
    // Keeps the age whole in a narrow row; the names beside it give way instead.
    age->setMinimumWidth(age->sizeHint().width());
    header->addWidget(age, 0, Qt::AlignTop);
    column->addLayout(header);

    m_body = new Text(theme, theme.area<HomeStyles>().body, comment.author == context.model.meName() ? Token::ink : Token::text2,
                      comment.text);
    m_body->setWrapping();
    m_body->setLineGap(bodyLineGap);
    column->addWidget(m_body);
    row->addLayout(column, 1);
}

void CommentRow::setUnsent(bool unsent)
{
    m_unsent->setVisible(unsent);
}

bool CommentRow::isUnsentShown() const
{
    // isHidden() tells the chip's own state even while the thread itself is off screen, where
    // isVisible() would be false.
    return !m_unsent->isHidden();
}

CommentThread::CommentThread(const Context &context, std::optional<QStringList> fileIds, std::optional<QString> on,
                             const QString &placeholder, int limit, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_fileIds(std::move(fileIds))
    , m_on(std::move(on))
    , m_limit(limit)
    , m_column(new QVBoxLayout(this))
    , m_list(new QVBoxLayout)
    , m_empty(new EmptyNote(context.theme, tr("No comments yet.")))
    , m_failure(new Text(context.theme, context.theme.area<HomeStyles>().failure, Token::stRed))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    m_column->addWidget(m_empty);
    m_list->setContentsMargins(0, 0, 0, 0);
    m_list->setSpacing(12);
    m_column->addLayout(m_list);

    // Looked up once, when the thread is built: without a member entry or with no roles, no
    // composer is made.
    const std::optional<Member> member = context.model.project().member(context.model.meId());
    if (member && !member->roles.isEmpty()) {
        m_composer = new QPlainTextEdit;
        m_composer->setFrameShape(QFrame::NoFrame);
        m_composer->setFont(context.theme.area<HomeStyles>().body);
        m_composer->setPlaceholderText(placeholder);
        // The box grows with its text through fitComposer(), so bars aren't needed up to six
        // lines; longer text scrolls with the cursor.
        m_composer->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_composer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_composer->viewport()->setAutoFillBackground(false);
        m_composer->setAutoFillBackground(false);
        // Tab moves on to the next control instead of typing a tab, so the keyboard can leave the
        // composer.
        m_composer->setTabChangesFocus(true);
        // Nothing awaits the task send() returns, so send() has to handle its own errors.
        connect(new ReturnSends(m_composer), &ReturnSends::sendRequested, this, [this] { send(); });
        auto *composerBox = new ComposerBox(context.theme.area<HomeStyles>().composer);
        composerBox->followFocusOf(m_composer);
        m_composerBox = composerBox;
        auto *row = new QHBoxLayout(m_composerBox);
        row->setContentsMargins(12, 6, 6, 6);
        row->setSpacing(8);
        // Both items sit at the bottom, which keeps the button level with the last line as the
        // composer grows.
        row->addWidget(m_composer, 1, Qt::AlignBottom);
        m_send = new SquareButton(context.theme.area<HomeStyles>().send, QStringLiteral("arrow.up"), tr("Send comment"));
        m_send->setEnabled(false);
        row->addWidget(m_send, 0, Qt::AlignBottom);
        m_column->addWidget(m_composerBox);
        connect(m_composer, &QPlainTextEdit::textChanged, this, [this] {
            // The same test as in send(): the button is enabled just when there is something to
            // post, and text made of spaces alone doesn't count.
            m_send->setEnabled(!m_composer->toPlainText().trimmed().isEmpty());
            fitComposer();
        });
        connect(m_send, &QAbstractButton::clicked, this, [this] { send(); });
        // textChanged hasn't fired yet, so the empty composer gets its one-line height here.
        fitComposer();
    }
    m_failure->setWrapping();
    m_failure->hide();
    m_column->addWidget(m_failure);

    m_refresh = new ProjectRefresh(context.model,
                                   {ProjectChanges::Kind::Files | ProjectChanges::Kind::Records, {QStringLiteral("comment")}},
                                   [this](const FileChanges &) { refresh(); }, this);
    connect(&ProjectEdits::of(context.model).outbox(), &Outbox::pendingChanged, this, [this] {
        // The line saying a comment is kept goes once no listed comment waits to be sent.
        if (!markUnsent() && m_keptShown) {
            m_keptShown = false;
            m_failure->hide();
        }
    });
    // Comes last, because refresh() needs m_refresh and the layouts in place.
    refresh();
}

bool CommentThread::markUnsent()
{
    const Outbox &outbox = ProjectEdits::of(m_context.model).outbox();
    const QString collection = QStringLiteral("comment");
    bool waiting = false;
    for (CommentRow *row : rows()) {
        const QString &id = row->comment().id;
        const bool pending = outbox.pendingRecord(collection, id);
        // Not while it goes: a comment that reaches the server at once shows no mark.
        row->setUnsent(pending && !outbox.sendingRecord(collection, id));
        // Counts comments being sent as well as those marked. With one on its way and one waiting,
        // just the second is marked, and the result stays true until both have gone, which keeps
        // the kept line up.
        waiting = waiting || pending;
    }
    return waiting;
}

QList<CommentRow *> CommentThread::rows() const
{
    QList<CommentRow *> result;
    // The cast needs no check because m_list holds comment rows alone; the empty note, composer
    // and failure line live in m_column.
    for (int i = 0; i < m_list->count(); ++i)
        result.append(static_cast<CommentRow *>(m_list->itemAt(i)->widget()));
    return result;
}

void CommentThread::setComposerShown(bool shown)
{
    if (m_composerBox)
        m_composerBox->setVisible(shown);
}

bool CommentThread::isEmptyShown() const
{
    return !m_empty->isHidden();
}

QString CommentThread::failure() const
{
    // The label keeps its old text after it is hidden, so being hidden is what means no failure.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

void CommentThread::refresh()
{
    m_refresh->drop();
    // Newest first: the newest `limit` that match, then shown oldest on top.
    QList<NoteComment> shown;
    for (const NoteComment &comment : m_context.model.comments()) {
        // Checked before the filter, so comments on other files don't use up the limit. With a
        // limit of 3 and matching comments 9, 8, 7, 6, the loop takes 9, 8, 7 and the reversal
        // shows 7, 8, 9.
        if (shown.size() >= m_limit)
            break;
        // No list lets every comment through, while an empty list matches none. With a list, a
        // comment on no file is left out.
        if (!m_fileIds || (comment.fileId && m_fileIds->contains(*comment.fileId)))
            shown.append(comment);
    }
    std::reverse(shown.begin(), shown.end());

    // A row shows its comment as made: a changed comment gets a new row.
    followRows(*m_list, m_rows, shown, [this](const NoteComment &comment) { return new CommentRow(m_context, comment, this); },
               [](CommentRow *row, const NoteComment &comment) { return row->comment() == comment; });
    m_empty->setVisible(shown.isEmpty());
    // Has to follow followRows(), since a newly made row starts without its mark.
    markUnsent();
}

void CommentThread::fitComposer()
{
    // A plain text document gives its height in lines, not pixels, and wrapped lines count.
    const int lines = qBound(1, int(m_composer->document()->size().height()), 6);
    const int margin = int(m_composer->document()->documentMargin());
    // With a line spacing of 18 and a margin of 4, three lines give 54 + 8 + 10 = 72; nine lines
    // are held to six, 108 + 18 = 126.
    m_composer->setFixedHeight(lines * m_composer->fontMetrics().lineSpacing() + 2 * margin + 10);
}

QCoro::Task<> CommentThread::send()
{
    if (!m_composer)
        co_return;
    // The untrimmed text is kept so that a refused post can put back exactly what was typed.
    const QString text = m_composer->toPlainText();
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        co_return;
    // Cleared before the wait: a second Return finds nothing to send and can't post the comment
    // twice, and the next one can be typed meanwhile.
    m_composer->clear();
    // The thread may be destroyed while the post is under way, so members are touched after the
    // wait only if this pointer still holds.
    QPointer self(this);
    try {
        co_await ProjectEdits::of(m_context.model).records().addComment(trimmed, m_on);
        if (self) {
            m_keptShown = false;
            m_failure->hide();
        }
    } catch (const Outbox::Kept &kept) {
        // The comment stays listed and goes when the server is back; the line goes then.
        if (self) {
            m_failure->setText(kept.message());
            m_failure->show();
            // Lets the pendingChanged handler hide this line once nothing listed is waiting.
            m_keptShown = true;
        }
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_failure->setText(errorMessage(error));
        m_failure->show();
        // A refusal isn't tied to the Outbox, so its line must outlast pendingChanged; a later
        // successful post hides it.
        m_keptShown = false;
        // Even a single space typed since counts as a new draft and is left alone. Setting the
        // text fires textChanged, which enables the button and refits the height.
        if (m_composer->toPlainText().isEmpty())
            m_composer->setPlainText(text);
    }
}

} // namespace Homes
