/*
 * Shows one markdown file of a project and keeps the page in step with the model. Model signals
 * and setChoices() lead to refresh(), which has plan() work out what should show: an equal plan
 * changes nothing, one that differs just in its text goes into the present EditableDoc, and any
 * other makes build() replace the page. Beside this runs the save line: signals from the outbox
 * and the EditableDoc change m_failure, m_unsaved and m_slow, and updateNotice() turns these and
 * the outbox's state into one line, with or without Retry.
 */
#include "views/documents/doc_screen.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/chat_edits.h"
#include "core/edits/document_edits.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/doc_changes.h"
#include "core/project/project_model.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/push_button.h"
#include "views/documents/diff_view.h"
#include "views/documents/doc_styles.h"
#include "views/documents/editable_doc.h"
#include "views/layouts/outset_item.h"
#include "views/stories/epic_card_view.h"
#include "views/stories/story_card_view.h"
#include "views/stories/story_edit.h"
#include "views/stories/story_styles.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include <QCoro/QCoroTask>

namespace {

constexpr int maxWidth = 820;
constexpr int narrowBelow = 560;

// Takes its arguments by value, since the coroutine goes on after its caller has returned. The
// button is a QPointer because a rebuild of the page may delete it during the wait.
QCoro::Task<> draft(QPointer<ProjectModel> model, QString fileId, QPointer<PushButton> button)
{
    if (!model)
        co_return;
    co_await ProjectEdits::of(*model).chat().draft(fileId);
    if (button)
        button->setEnabled(true);
}

} // namespace

DocScreen::DocScreen(const Styles &styles, const StoryStyles &stories, const DocStyles &docStyles, ProjectModel &model,
                     Account *account, const QString &fileId, bool editable, BlockRenderer render, Choices choices,
                     QWidget *parent)
    : QWidget(parent), m_styles(styles), m_stories(stories), m_docStyles(docStyles), m_model(&model), m_account(account),
      m_fileId(fileId), m_canEdit(editable), m_render(std::move(render)), m_shown(choices.shown),
      m_changes(choices.changes), m_scroll(new QScrollArea(this)), m_notice(new QWidget(this)),
      m_noticeText(wrappedLabel(QString(), docStyles.appendFont, docStyles.muted, m_notice)),
      m_retry(new PushButton(styles.quiet, tr("Retry"), m_notice)), m_slow(new QTimer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The save's line stays above the page, whatever the page rebuilds.
    auto *noticeRow = new QHBoxLayout(m_notice);
    noticeRow->setContentsMargins(56, 10, 56, 0);
    noticeRow->setSpacing(10);
    noticeRow->addWidget(m_noticeText, 1);
    noticeRow->addWidget(m_retry, 0, Qt::AlignVCenter);
    m_notice->hide();
    connect(m_retry, &PushButton::clicked, this, &DocScreen::retry);
    m_slow->setSingleShot(true);
    m_slow->setInterval(1000);
    connect(m_slow, &QTimer::timeout, this, &DocScreen::updateNotice);
    Outbox &outbox = ProjectEdits::of(model).outbox();
    connect(&outbox, &Outbox::pendingChanged, this, [this] {
        if (!m_model)
            return;
        // Starts the one-second wait when a save of this document is on its way and ends it when
        // none is. A wait already running is left alone, so further signals don't push its end
        // back.
        if (!ProjectEdits::of(*m_model).outbox().sendingDocument(m_fileId))
            m_slow->stop();
        else if (!m_slow->isActive())
            m_slow->start();
        // Comes after the timer has been started or stopped, because updateNotice() reads whether
        // it runs.
        updateNotice();
    });
    // A save sent again after an outage and refused says so here too.
    connect(&outbox, &Outbox::refused, this, [this](const QString &fileId, const QString &message) {
        if (fileId == m_fileId)
            showFailure(message, QString());
    });
    layout->addWidget(m_notice);
    layout->addWidget(m_scroll);
    m_scroll->setAccessibleName(tr("Document"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The margins depend on the viewport's width, which can change without this widget being
    // resized, so eventFilter() listens there.
    m_scroll->viewport()->installEventFilter(this);
    connect(&model, &ProjectModel::versionsChanged, this, &DocScreen::refresh);
    connect(&model, &ProjectModel::filesChanged, this, &DocScreen::refresh);
    // m_built is still false here, so this first call builds a page whatever the plan says.
    refresh();
}

void DocScreen::setChoices(std::optional<qint64> shown, std::optional<bool> changes)
{
    m_shown = shown;
    m_changes = changes;
    refresh();
}

// Works out the page from the model and the choices without touching a widget, so refresh() can
// compare the result with what shows now. The version list is read as oldest first: its last entry
// counts as the latest.
DocScreen::Plan DocScreen::plan() const
{
    Plan plan;
    if (!m_model)
        return plan;
    const FileRow file = m_model->files().value(m_fileId);
    const QList<Version> versions = m_model->versions().value(m_fileId);
    plan.story = file.story.has_value();
    plan.canDraft = m_canEdit;
    // A file without versions has nothing to look back at, so the choices are ignored and the
    // rights alone decide whether it can be written.
    if (versions.isEmpty()) {
        plan.editable = m_canEdit;
        return plan;
    }
    auto shown = std::find_if(versions.cbegin(), versions.cend(), [&](const Version &v) { return m_shown && v.v == *m_shown; });
    // No choice, or a chosen version that isn't in the list, falls back to the last entry. With
    // versions 1, 2 and 3 and 2 chosen, the page shows v2 read-only and the line names v2 and v3.
    if (shown == versions.cend())
        shown = versions.cend() - 1;
    const bool latest = shown == versions.cend() - 1;
    plan.editable = m_canEdit && latest;
    plan.text = shown->content;
    if (!latest)
        plan.olderLine = tr("You're looking at v%1 from %2. The latest is v%3.")
                             .arg(shown->v)
                             .arg(shown->date)
                             .arg(versions.last().v);
    if (DocChanges::on(*shown, versions, m_changes)) {
        // Without an earlier version there is nothing to compare with, and the shown one goes on
        // to the checks below as if changes were off.
        if (const std::optional<Version> earlier = DocChanges::earlier(*shown, versions)) {
            plan.content = Content::diff;
            plan.from = DocChanges::bare(earlier->content, plan.story);
            plan.text = DocChanges::bare(shown->content, plan.story);
            return plan;
        }
    }
    // Text of nothing but white space counts as empty, yet plan.text keeps it, so the editor under
    // the empty state starts from what the file really holds.
    if (!shown->content.trimmed().isEmpty())
        plan.content = Content::document;
    return plan;
}

// Kept as well as handed on, because a rebuild makes a new story card and build() gives it the
// navigation from m_nav.
void DocScreen::setNav(HomeNav nav)
{
    m_nav = std::move(nav);
    if (m_card)
        m_card->setNav(m_nav);
}

void DocScreen::refresh()
{
    const Plan next = plan();
    if (m_built && next == m_plan)
        return;
    // The document follows its new text in place, so an open field keeps its caret and undo.
    const bool sameShape = m_built && next.content == m_plan.content && next.editable == m_plan.editable
        && next.olderLine == m_plan.olderLine && next.story == m_plan.story && next.content != Content::diff
        && m_document && !(next.content == Content::empty && !next.text.trimmed().isEmpty());
    m_plan = next;
    m_built = true;
    // Just the text may differ on this path. The first words written into an empty file change the
    // content from empty to document, so they take the path through build() instead.
    if (sameShape) {
        m_document->setContent(next.text);
        return;
    }
    build();
}

void DocScreen::build()
{
    // These point into the page about to go. Cleared first, they read as null unless the new page
    // sets them again, and setNav() can't reach a card that is being deleted.
    m_document = nullptr;
    m_diff = nullptr;
    m_draft = nullptr;
    m_card = nullptr;
    // The old page goes on the next turn: a save of its document may be what built this one.
    if (QWidget *old = m_scroll->takeWidget()) {
        // takeWidget() hands over ownership, so the page gets a parent that frees it should the
        // screen go before the deferred delete runs. Hiding it also makes a visible EditableDoc
        // end its open edit and save the change.
        old->setParent(this);
        old->hide();
        old->deleteLater();
    }
    m_page = new QWidget;
    // In the scroll area first, so that the long views build only the blocks in view.
    // The scroll area turns the page's fill on: the screen's own background shows through.
    m_scroll->setWidget(m_page);
    m_page->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_page);
    m_column->setSpacing(m_docStyles.spacing);

    const FileRow file = m_model->files().value(m_fileId);
    // The cards write through the account, so without one a story file shows its text and no card.
    if (file.story && m_account) {
        if (file.story->type == QLatin1String("epic")) {
            auto *card = new EpicCardView(m_styles, m_stories, *m_model, modelStoryWriter(*m_model, *m_account), m_page);
            card->setEpic(m_fileId, *file.story);
            connect(card, &EpicCardView::openRequested, this, &DocScreen::openRequested);
            m_column->addWidget(card);
        } else {
            auto *card = new StoryCardView(m_styles, m_stories, *m_model, modelStoryWriter(*m_model, *m_account), m_page);
            m_card = card;
            card->setNav(m_nav);
            card->setPeople(m_account->people());
            card->setAccount(m_account);
            card->setStory(m_fileId, *file.story);
            connect(card, &StoryCardView::openRequested, this, &DocScreen::openRequested);
            m_column->addWidget(card);
        }
    }
    if (!m_plan.olderLine.isEmpty()) {
        auto *line = new QWidget(m_page);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto *symbol = new QLabel(line);
        symbol->setPixmap(Icon::symbol(QStringLiteral("clock.arrow.circlepath"), m_docStyles.muted, 12).pixmap(12));
        row->addWidget(symbol);
        row->addWidget(wrappedLabel(m_plan.olderLine, m_docStyles.appendFont, m_docStyles.muted, line), 1);
        m_column->addWidget(line);
    }
    // Unlike addWidget, an item of its own doesn't show its widget, and the page shows already
    // when a save rebuilds it.
    const auto addOutset = [&](QWidget *widget, const QMargins &outset) {
        m_column->addItem(new OutsetItem(widget, outset));
        widget->show();
    };
    const auto document = [&](const QString &text, bool editable, bool hideStatusLine) {
        m_document = new EditableDoc(m_docStyles, *m_model, m_fileId, text, editable, hideStatusLine, m_render, m_page);
        connect(m_document, &EditableDoc::failed, this, &DocScreen::showFailure);
        connect(m_document, &EditableDoc::saved, this, &DocScreen::clearFailure);
        // The blocks' hover fill and open field reach past the text by their insets.
        addOutset(m_document, QMargins(m_docStyles.blockInsetX, m_docStyles.blockInsetY, m_docStyles.blockInsetX,
                                       m_docStyles.blockInsetY));
    };
    switch (m_plan.content) {
    case Content::diff:
        m_diff = new DiffView(m_docStyles, m_plan.from, m_plan.text, m_render, m_page);
        // Changed blocks reach 10 pt past the text on both sides.
        addOutset(m_diff, QMargins(m_docStyles.blockInsetX, 0, m_docStyles.blockInsetX, 0));
        break;
    case Content::document:
        // For a story file the last argument makes EditableDoc leave out blocks that start with
        // the status marker.
        document(m_plan.text, m_plan.editable, m_plan.story);
        break;
    case Content::empty: {
        auto *empty = new QWidget(m_page);
        auto *rows = new QVBoxLayout(empty);
        rows->setContentsMargins(0, 24, 0, 24);
        rows->setSpacing(14);
        auto *symbol = new QLabel(empty);
        symbol->setPixmap(Icon::symbol(QStringLiteral("doc.text"), m_styles.colors[Color::Token::stBlue], 26).pixmap(26));
        rows->addWidget(symbol);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        QFont title = m_docStyles.fieldFont;
        title.setWeight(QFont::DemiBold);
        texts->addWidget(wrappedLabel(tr("This file is empty"), title, m_docStyles.ink, empty));
        QFont detail = m_docStyles.appendFont;
        detail.setPixelSize(14);
        texts->addWidget(wrappedLabel(tr("Write it yourself, or let Vantoly draft it from the docs before it."), detail,
                               m_styles.colors[Color::Token::text2], empty));
        rows->addLayout(texts);
        // Depends on the user's rights alone, unlike the editor below, which also needs the latest
        // version to be showing.
        if (m_plan.canDraft) {
            m_draft = new PushButton(m_styles.limeSmall, tr("Draft with Vantoly"), empty);
            m_draft->setIcon(Icon::symbol(QStringLiteral("sparkles"), m_styles.limeSmall.label, 13));
            m_draft->setIconSize(QSize(13, 13));
            connect(m_draft, &PushButton::clicked, this, &DocScreen::requestDraft);
            rows->addWidget(m_draft, 0, Qt::AlignLeft);
        }
        m_column->addWidget(empty);
        if (m_plan.editable)
            document(m_plan.text, true, false);
        break;
    }
    }
    m_column->addStretch(1);
    // The new layout starts with default margins, and a rebuild needn't bring a resize that would
    // set them.
    placeColumn();
}

void DocScreen::requestDraft()
{
    // One request per press: the button waits until this one has started.
    m_draft->setEnabled(false);
    // The task is dropped on purpose of no one waiting for it: a QCoro task starts at once and
    // runs on by itself.
    draft(m_model, m_fileId, m_draft);
}

// With an empty unsaved text there is nothing to send again, and the message shows without Retry.
void DocScreen::showFailure(const QString &message, const QString &unsaved)
{
    m_failure = message;
    m_unsaved = unsaved;
    updateNotice();
}

void DocScreen::clearFailure()
{
    m_failure.clear();
    m_unsaved.clear();
    updateNotice();
}

QString DocScreen::notice() const
{
    // isHidden() tells whether the line itself was hidden; isVisible() would also be false while
    // the screen isn't shown yet.
    return m_notice->isHidden() ? QString() : m_noticeText->text();
}

// Picks one line by rank: a failure, then a save that waits, then one on its way for longer than
// m_slow runs. A save that takes 400 ms ends while the timer is still active, so "Saving…" doesn't
// flash up for it. No text hides the whole row.
void DocScreen::updateNotice()
{
    if (!m_model)
        return;
    const Outbox &outbox = ProjectEdits::of(*m_model).outbox();
    const bool sending = outbox.sendingDocument(m_fileId);
    QString text = m_failure;
    QColor color = m_docStyles.strike;
    bool retry = !m_unsaved.isEmpty();
    if (text.isEmpty() && outbox.pendingDocument(m_fileId) && !sending) {
        text = tr("Not saved yet \u00b7 will send when back");
        color = m_docStyles.muted;
        retry = true;
    } else if (text.isEmpty() && sending && !m_slow->isActive()) {
        text = tr("Saving\u2026");
        color = m_docStyles.muted;
    }
    m_noticeText->setText(text);
    dressLabel(m_noticeText, m_noticeText->font(), color);
    m_retry->setVisible(retry);
    m_notice->setVisible(!text.isEmpty());
}

void DocScreen::retry()
{
    if (!m_model)
        return;
    // Taking the text out means a second press can't send it twice; that press finds it empty and
    // flushes the outbox instead.
    const QString unsaved = std::exchange(m_unsaved, QString());
    m_failure.clear();
    updateNotice();
    if (unsaved.isEmpty()) {
        ProjectEdits::of(*m_model).outbox().flush();
        return;
    }
    // Everything comes in as a parameter, which the coroutine copies into its own frame. Captures
    // would be gone with the temporary lambda at the first wait.
    [](QPointer<ProjectModel> model, QString fileId, QString text, QPointer<DocScreen> screen) -> QCoro::Task<> {
        // A save the outbox keeps is no failure, as the waiting line covers it. Other errors hand
        // the text back to showFailure(), so Retry can be pressed again.
        try {
            co_await ProjectEdits::of(*model).documents().saveDraft(fileId, text);
        } catch (const Outbox::Kept &) {
        } catch (const std::exception &error) {
            if (screen)
                screen->showFailure(errorMessage(error), text);
        }
    }(m_model, m_fileId, unsaved, this);
}

bool DocScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeColumn();
    // The resize is only observed and goes on to the scroll area, which needs it for its own
    // layout.
    return QWidget::eventFilter(watched, event);
}

void DocScreen::placeColumn()
{
    if (!m_column)
        return;
    // Margins and the room right of the 820 pt column follow the viewport's width.
    const int width = m_scroll->viewport()->width();
    const bool narrow = width > 0 && width < narrowBelow;
    const int x = narrow ? 24 : 56;
    const int y = narrow ? 24 : 40;
    const int room = std::max(0, width - maxWidth);
    // The 820 includes the side margins. At a width of 1000, x is 56 and room 180, so the right
    // margin is 236 and the column gets 708; at 500, both margins are 24 and it gets 452. A width
    // of 0 takes the wide margins.
    m_column->setContentsMargins(x, y, x + room, y);
}

void DocScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_docStyles.background);
}
