/*
 * Builds the pane where a story in review is judged: title line, criteria with their test cases,
 * summary, verdict buttons and a form for sending it back. Data comes in through the constructor
 * and setStory; both end in refresh, which updates widgets in place and rebuilds the criteria or
 * the verdict area only when what they are built from has changed. Buttons and rows lead to edits
 * that go through save, which runs them as coroutines and shows an error in the pane. Edits don't
 * touch the pane's own row or cases; new values arrive with setStory.
 */
#include "views/homes/qa/verify.h"

#include "core/account/account.h"
#include "core/account/roles.h"
#include "core/backend/error_text.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/edits/story_edits.h"
#include "core/homes/qa_rules.h"
#include "core/planning/stories.h"
#include "core/project/project_model.h"
#include "views/controls/composer_box.h"
#include "views/controls/painted_button.h"
#include "views/controls/push_button.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/qa/case_row.h"
#include "views/layouts/first_fit.h"
#include "views/layouts/flow_layout.h"
#include "views/stories/status_pill.h"
#include "views/theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace Homes::Qa {

using Color::Token;

namespace {

// Lets the height depend on the width, so widgets that hold wrapping text can grow taller as the
// pane gets narrower.
QSizePolicy verifyWrapping()
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    return policy;
}

//! The story title as a link: wrapping, underlined under the pointer.
class TitleLink : public PaintedButton
{
public:
    TitleLink(Text *text)
        : m_text(text)
    {
        setSizePolicy(verifyWrapping());
        setCursor(Qt::PointingHandCursor);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(text);
        // Works on a copy of the text's present font, so just the underline differs between the
        // two states.
        connect(this, &PaintedButton::hoverChanged, this, [this](bool hover) {
            QFont font = m_text->font();
            font.setUnderline(hover);
            m_text->setFont(font);
        });
    }

protected:
    // Draws nothing itself, as the text is a child widget that paints its own words; the button
    // adds the click and the hover.
    void paintEvent(QPaintEvent *) override {}

private:
    Text *m_text;
};

//! An action of the pane, a symbol before its title when one is named.
PushButton *action(const PushButtonStyle &style, const QString &title, const QString &symbol = {})
{
    // Made without a parent: the layout the caller adds it to hands it to that layout's widget.
    auto *button = new PushButton(style, title);
    button->setSymbol(symbol);
    button->setAccessibleName(title);
    return button;
}

//! The rounded, outlined box of a criterion's cases; its rows are clipped to it.
class CaseBox : public QWidget
{
public:
    explicit CaseBox(Theme &theme)
        : m_theme(theme)
    {
        setSizePolicy(verifyWrapping());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The half pixel inset below puts the 1 wide line on whole pixels; without it half of the
        // stroke would fall outside the widget.
        painter.setPen(QPen(m_theme.styles().colors[Token::line], 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
    void resizeEvent(QResizeEvent *) override
    {
        // The mask also cuts the child rows, whose square corners could otherwise cover the
        // rounded outline. It is made from the present size, so each resize needs a new one.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 8, 8);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    Theme &m_theme;
};

//! A criterion only a newer draft has, in a dashed amber outline.
class DraftRow : public QWidget
{
public:
    explicit DraftRow(Theme &theme)
        : m_theme(theme)
    {
        setSizePolicy(verifyWrapping());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPen dashed(Color::faded(m_theme.styles().colors[Token::stAmber], 0.5), 1);
        // Lengths are in pen widths: at width 1, dashes of 3 with gaps of 2.
        dashed.setDashPattern({3, 2});
        painter.setPen(dashed);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    Theme &m_theme;
};

// For display only: m_criteria keeps the marks, so refresh compares the criteria as they were
// read.
QString withoutBackticks(QString text)
{
    return text.remove(QLatin1Char('`'));
}

} // namespace

// The column layout has to exist before buildHeader and buildFooter, which add to it through
// layout(), and the order of the steps is the order on screen. refresh comes last because it
// writes to widgets made in the steps before it.
VerifyPane::VerifyPane(const Context &context, const StoryRow &row, const QList<TestCase> &cases, Say say,
                       QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_row(row)
    , m_cases(cases)
    , m_say(std::move(say))
{
    Theme &theme = context.theme;
    setSizePolicy(verifyWrapping());
    setAccessibleName(tr("Verify %1").arg(row.meta.key));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    buildHeader();
    m_criteriaHolder = new QWidget;
    m_criteriaHolder->setSizePolicy(verifyWrapping());
    auto *holder = new QVBoxLayout(m_criteriaHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_criteriaHolder);
    buildFooter();
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

void VerifyPane::buildHeader()
{
    Theme &theme = m_context.theme;
    auto *header = new QWidget;
    header->setSizePolicy(verifyWrapping());
    auto *stack = new QVBoxLayout(header);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    m_key = new Text(theme, theme.area<HomeStyles>().keyLarge, Token::muted);
    m_owner = new Text(theme, theme.area<HomeStyles>().meta, Token::muted);
    m_status = new StatusPill(theme.styles().statusPill, QString());
    line->addWidget(m_key);
    line->addWidget(m_owner);
    line->addStretch(1);
    line->addWidget(m_status);
    stack->addLayout(line);
    m_title = new Text(theme, theme.area<HomeStyles>().detailTitle, Token::ink);
    m_title->setWrapping();
    auto *link = new TitleLink(m_title);
    // The id is copied once, so the link stays tied to the story the pane was built for; setStory
    // brings newer values of that story.
    const QString id = m_row.id;
    connect(link, &QAbstractButton::clicked, this, [this, id] { m_context.nav.open(id); });
    stack->addWidget(link);
    m_changed = new Text(theme, theme.area<HomeStyles>().note, Token::stAmber);
    m_changed->setWrapping();
    stack->addWidget(m_changed);
    layout()->addWidget(header);
}

void VerifyPane::buildFooter()
{
    Theme &theme = m_context.theme;
    auto *footer = new QWidget;
    // paintEvent finds the footer by this name to draw the line above it.
    footer->setObjectName(QStringLiteral("verifyFooter"));
    footer->setSizePolicy(verifyWrapping());
    auto *stack = new QVBoxLayout(footer);
    stack->setContentsMargins(0, 12, 0, 0);
    stack->setSpacing(10);

    auto *summaryLine = new QWidget;
    summaryLine->setSizePolicy(verifyWrapping());
    auto *fit = new FirstFit(summaryLine);
    m_summary = new Text(theme, theme.area<HomeStyles>().note, Token::muted);
    m_verdict = new QWidget;
    m_verdict->setSizePolicy(verifyWrapping());
    // The flow layout installs itself on m_verdict; rebuildVerdict empties and fills it through
    // m_verdict->layout().
    new FlowLayout(8, m_verdict);
    // Two arrangements of the same two widgets: side by side with the verdict pushed to the right,
    // and one under the other. The side by side one is added first.
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addItem(fit->use(m_summary, FirstFit::Sizing::Whole));
    row->addStretch(1);
    row->addItem(fit->use(m_verdict, FirstFit::Sizing::Whole));
    auto *stacked = new QVBoxLayout;
    stacked->setSpacing(8);
    stacked->addItem(fit->use(m_summary));
    stacked->addItem(fit->use(m_verdict));
    fit->addArrangement(row);
    fit->addArrangement(stacked);
    stack->addWidget(summaryLine);

    // Creates m_form, so it has to run before the form is added to the stack.
    buildSendBackForm();
    stack->addWidget(m_form);
    m_failure = new Text(theme, theme.area<HomeStyles>().failure, Token::stRed);
    m_failure->setWrapping();
    m_failure->hide();
    stack->addWidget(m_failure);
    layout()->addWidget(footer);
}

void VerifyPane::buildSendBackForm()
{
    Theme &theme = m_context.theme;
    m_form = new QWidget;
    m_form->setSizePolicy(verifyWrapping());
    auto *line = new QHBoxLayout(m_form);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    m_reason = new QPlainTextEdit;
    auto *reasonBox = new ComposerBox(theme.area<HomeStyles>().composer);
    reasonBox->followFocusOf(m_reason);
    m_reasonBox = reasonBox;
    auto *box = new QVBoxLayout(m_reasonBox);
    box->setContentsMargins(12, 8, 12, 8);
    box->addWidget(m_reason);
    m_reason->setFrameShape(QFrame::NoFrame);
    m_reason->setFont(theme.area<HomeStyles>().body);
    m_reason->setAccessibleName(tr("Why it goes back"));
    // Tab moves on to the buttons instead of typing a tab into the reason.
    m_reason->setTabChangesFocus(true);
    // With the transparent base colour set below, this lets the box around the field show through.
    m_reason->viewport()->setAutoFillBackground(false);
    m_reason->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_reason->document()->setDocumentMargin(0);
    m_reason->installEventFilter(this);
    QPalette palette = m_reason->palette();
    palette.setColor(QPalette::PlaceholderText, theme.styles().colors[Token::muted]);
    palette.setColor(QPalette::Base, Qt::transparent);
    m_reason->setPalette(palette);
    line->addWidget(m_reasonBox, 1, Qt::AlignBottom);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    const HomeStyles &looks = theme.area<HomeStyles>();
    m_submit = action(looks.verifyPrimary, tr("Send back"));
    m_cancel = action(looks.verifyGhost, tr("Cancel"));
    buttons->addWidget(m_submit, 0, Qt::AlignHCenter);
    buttons->addWidget(m_cancel, 0, Qt::AlignHCenter);
    line->addLayout(buttons);
    connect(m_submit, &QAbstractButton::clicked, this, &VerifyPane::submit);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { setSendingBack(false); });
    connect(m_reason, &QPlainTextEdit::textChanged, this, &VerifyPane::updateReasonBox);
    m_form->hide();
}

// Runs on each text change and from refresh. A reason of only spaces leaves the button disabled,
// by the same trimmed test that submit makes.
void VerifyPane::updateReasonBox()
{
    m_submit->setEnabled(!m_reason->toPlainText().trimmed().isEmpty());
    // Between 2 and 6 lines, growing with the text; never under 56 with its padding.
    const QFontMetrics metrics(m_reason->font());
    // A QPlainTextEdit document measures its height in lines, not pixels. With a line spacing of
    // 17, one line counts as 2: the field is 2 * 17 + 4 = 38 and the box max(56, 38 + 16) = 56.
    // Four lines give 72 and 88. The 16 is the box's margin of 8 above and below.
    const int lines = qBound(2, int(m_reason->document()->size().height()), 6);
    const int field = lines * metrics.lineSpacing() + 4;
    m_reason->setFixedHeight(field);
    m_reasonBox->setMinimumHeight(qMax(56, field + 16));
    m_reasonBox->update();
}

// Focus changes of the reason field repaint the box around it. The event is passed on, as the
// field still needs it.
bool VerifyPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_reason && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_reasonBox->update();
    return QWidget::eventFilter(watched, event);
}

void VerifyPane::setStory(const StoryRow &row, const QList<TestCase> &cases)
{
    // Also with the same story and cases: the owner's name may have come meanwhile.
    m_row = row;
    m_cases = cases;
    refresh();
}

// Looks meId() up in the project on each call, so a changed role counts at the next refresh.
// Someone who isn't a member of the project can't judge.
bool VerifyPane::judge() const
{
    const std::optional<Member> member = m_context.model.project().member(m_context.model.meId());
    return member && member->roles.contains(Role::qa);
}

// Together with judge this decides whether the verdict buttons exist, and the result is passed on
// to the case rows.
bool VerifyPane::open() const
{
    return m_row.meta.status == QLatin1String("in_review");
}

QString VerifyPane::ownerName() const
{
    return m_context.model.ownerName(m_row.meta.owner, m_context.account.people());
}

QString VerifyPane::ownerFirstName() const
{
    return Homes::firstName(ownerName());
}

// Recomputes what is shown from m_row, m_cases and the model, so it can be called again whenever
// one of them changes. The texts are written on each call; the case rows and verdict buttons are
// kept while their inputs are the same, so a refresh doesn't take the focus from them.
void VerifyPane::refresh()
{
    const QList<Version> versions = m_context.model.versions().value(m_row.id);
    // A story without a base version has no criteria; its cases then get no rows, but are still
    // handed to the tally below.
    const Version *base = Homes::baseVersion(versions);
    const QStringList criteria = base ? Stories::criteria(base->content) : QStringList();
    const QStringList drafts = Homes::draftCriteria(versions, criteria);

    m_key->setText(m_row.meta.key);
    m_owner->setText(QStringLiteral("\u00b7 ") + ownerName());
    m_status->setStatus(m_row.meta.status);
    m_title->setText(m_row.title.isEmpty() ? m_row.name : m_row.title);
    const bool changed = m_row.meta.note.value_or(QString()).startsWith(QLatin1String("Changed"));
    m_changed->setVisible(changed);
    if (changed)
        m_changed->setText(tr("CR-14 added criterion %1. Its test cases are new.").arg(criteria.size()));

    // Case ids by criterion, in their order. With 2 criteria, ac 0 and 1 are placed, while 2 or -1
    // is left out. Only ids are compared, so an added, removed, moved or reordered case rebuilds
    // the rows, and a changed status or text doesn't.
    QList<QStringList> shown(criteria.size());
    for (const TestCase &testCase : m_cases) {
        if (testCase.ac >= 0 && testCase.ac < criteria.size())
            shown[testCase.ac].append(testCase.id);
    }
    if (!m_criteriaBlock || criteria != m_criteria || drafts != m_drafts || shown != m_shownCases) {
        m_criteria = criteria;
        m_drafts = drafts;
        m_shownCases = shown;
        rebuildCriteria();
    } else {
        // The same rows: each shows its case as it stands now.
        const bool judges = judge() && open();
        // The role or the story's status may have changed as well, so judges is handed over again
        // with the case.
        for (CaseRow *caseRow : caseRows()) {
            for (const TestCase &testCase : m_cases) {
                if (testCase.id == caseRow->testCase().id)
                    caseRow->setCase(testCase, judges);
            }
        }
    }

    const Homes::CaseTally tally = Homes::tally(m_cases);
    // For example, 3 passed and 1 failed of 5 reads "3 of 5 pass · 1 failing"; without failures
    // the second part is left out.
    QString summary = tr("%1 of %2 pass").arg(tally.passed).arg(tally.total);
    if (tally.failed > 0)
        summary += tr(" \u00b7 %1 failing").arg(tally.failed);
    m_summary->setText(summary);
    // The facts rebuildVerdict chooses by; a new one used there has to be added here, or its
    // change won't cause a rebuild. An empty m_verdictState differs from any value, so the first
    // refresh builds the area too.
    const std::tuple<bool, bool, bool, QString> state{judge(), open(), tally.allPass(), m_row.meta.status};
    if (m_verdictState != state) {
        m_verdictState = state;
        rebuildVerdict();
    }
    const QString first = ownerFirstName();
    m_reason->setPlaceholderText(tr("What should %1 fix? (required)").arg(first));
    updateReasonBox();
}

// Replaces the whole block with new widgets made from m_criteria, m_drafts and m_cases, which
// refresh has to set before the call.
void VerifyPane::rebuildCriteria()
{
    Theme &theme = m_context.theme;
    // Deleting the block deletes its rows with it and takes it out of the holder's layout; a null
    // pointer is fine here.
    delete m_criteriaBlock;
    m_criteriaBlock = new QWidget;
    m_criteriaBlock->setSizePolicy(verifyWrapping());
    auto *stack = new QVBoxLayout(m_criteriaBlock);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const bool judges = judge() && open();
    for (qsizetype i = 0; i < m_criteria.size(); ++i) {
        auto *criterion = new QVBoxLayout;
        criterion->setSpacing(6);
        auto *line = new QHBoxLayout;
        line->setContentsMargins(0, 2, 0, 2);
        line->setSpacing(8);
        // Criteria count from 0 in the data and from 1 on screen: ac 0 is shown as AC1.
        auto *label = new Text(theme, theme.area<HomeStyles>().key, Token::muted, tr("AC%1").arg(i + 1));
        label->setMinimumWidth(20);
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        line->addWidget(label, 0, Qt::AlignTop);
        auto *text = new Text(theme, theme.area<HomeStyles>().bodyStrong, Token::ink, withoutBackticks(m_criteria.at(i)));
        text->setWrapping();
        line->addWidget(text, 1);
        criterion->addLayout(line);

        auto *box = new CaseBox(theme);
        auto *rows = new QVBoxLayout(box);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        // Given to each row, and still true after the loop when no case belongs to the criterion,
        // which then gets a note instead of rows.
        bool first = true;
        for (const TestCase &testCase : m_cases) {
            if (testCase.ac != i)
                continue;
            // The callback keeps only the id and looks the case up when it is called, since
            // refresh may have replaced m_cases without making new rows. An id that is gone does
            // nothing.
            rows->addWidget(new CaseRow(theme, testCase, first, judges,
                                        [this, id = testCase.id](const QString &verdict) {
                                              for (const TestCase &each : m_cases) {
                                                  if (each.id == id)
                                                      return set(each, verdict);
                                              }
                                          }));
            first = false;
        }
        if (first) {
            auto *uncovered = new Text(theme, theme.area<HomeStyles>().note, Token::stAmber,
                                       tr("No test case covers this criterion."));
            uncovered->setWrapping();
            uncovered->setContentsMargins(12, 8, 12, 8);
            rows->addWidget(uncovered);
        }
        auto *indent = new QHBoxLayout;
        // 28 is the label's minimum of 20 plus the spacing of 8, which puts the box under the
        // criterion's text.
        indent->setContentsMargins(28, 0, 0, 0);
        indent->addWidget(box);
        criterion->addLayout(indent);
        stack->addLayout(criterion);
    }
    for (const QString &draft : m_drafts) {
        auto *row = new DraftRow(theme);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 8, 10, 8);
        line->setSpacing(8);
        auto *plus = new Text(theme, theme.area<HomeStyles>().key, Token::stAmber, QStringLiteral("+"));
        plus->setFixedWidth(20);
        line->addWidget(plus, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        auto *text = new Text(theme, theme.area<HomeStyles>().body, Token::ink, draft);
        text->setWrapping();
        texts->addWidget(text);
        texts->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, tr("Draft criterion.")));
        line->addLayout(texts, 1);
        stack->addWidget(row);
    }
    m_criteriaHolder->layout()->addWidget(m_criteriaBlock);
    // An empty holder is hidden, as a shown one would still get the column's spacing of 16 on both
    // sides.
    m_criteriaHolder->setVisible(!m_criteria.isEmpty() || !m_drafts.isEmpty());
}

void VerifyPane::rebuildVerdict()
{
    Theme &theme = m_context.theme;
    QLayout *flow = m_verdict->layout();
    // takeAt gives up the item, and an item doesn't own its widget, so both are deleted.
    while (QLayoutItem *item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // These pointed to the widgets just deleted. verdictNote() takes null to mean that there is no
    // note.
    m_logBug = m_sendBack = m_pass = nullptr;
    m_verdictNote = nullptr;
    const auto [judges, isOpen, allPass, status] = *m_verdictState;
    // A note takes the place of the buttons. Without the QA role it is the first text whatever the
    // status; with it, "done" gives "Passed." and another status such as "in_progress" gives "Not
    // in review.". The form is closed too, as the button that toggles it is gone.
    if (!judges || !isOpen) {
        QString note = tr("Only QA can pass or fail a story.");
        if (judges)
            note = status == QLatin1String("done") ? tr("Passed.") : tr("Not in review.");
        m_verdictNote = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, note);
        flow->addWidget(m_verdictNote);
        setSendingBack(false);
        return;
    }
    const HomeStyles &looks = theme.area<HomeStyles>();
    m_logBug = action(looks.verifyOutline, tr("Log bug in chat"), QStringLiteral("ladybug"));
    m_sendBack = action(looks.verifyOutline, tr("Send back"), QStringLiteral("arrow.uturn.backward"));
    m_pass = action(looks.verifyPrimary, tr("Pass story"), QStringLiteral("checkmark"));
    // Set once here, because a change of allPass makes refresh rebuild the buttons.
    m_pass->setEnabled(allPass);
    m_pass->setToolTip(allPass ? QString() : tr("Every test case has to pass first"));
    connect(m_logBug, &QAbstractButton::clicked, this, [this] { startBug(QString()); });
    connect(m_sendBack, &QAbstractButton::clicked, this, [this] { setSendingBack(!isSendingBack()); });
    connect(m_pass, &QAbstractButton::clicked, this, &VerifyPane::pass);
    flow->addWidget(m_logBug);
    flow->addWidget(m_sendBack);
    flow->addWidget(m_pass);
}

// The rows sit deeper down, inside the case boxes, and findChildren searches all levels.
QList<CaseRow *> VerifyPane::caseRows() const
{
    return m_criteriaBlock ? m_criteriaBlock->findChildren<CaseRow *>() : QList<CaseRow *>();
}

QString VerifyPane::summary() const
{
    return m_summary->text();
}

std::optional<QString> VerifyPane::verdictNote() const
{
    return m_verdictNote ? std::optional(m_verdictNote->text()) : std::nullopt;
}

// isVisibleTo leaves the pane's own visibility out, so a failure is also reported while the pane
// isn't on screen.
std::optional<QString> VerifyPane::failure() const
{
    return m_failure->isVisibleTo(this) ? std::optional(m_failure->text()) : std::nullopt;
}

void VerifyPane::setFailure(const std::optional<QString> &failure)
{
    m_failure->setText(failure.value_or(QString()));
    m_failure->setVisible(failure.has_value());
}

// Runs an edit in the background: an old failure is cleared first, and a standard exception ends
// as a message in the pane. The inner lambda captures nothing and takes its data as parameters,
// which the coroutine frame keeps, so the edit and what it captured live until it finishes, even
// when the pane doesn't. Edits therefore hold copies and QPointers, not a bare this.
void VerifyPane::save(Edit edit)
{
    setFailure(std::nullopt);
    [](QPointer<VerifyPane> self, Edit edit) -> QCoro::Task<> {
        try {
            co_await edit();
        } catch (const std::exception &error) {
            // The pane may have been replaced meanwhile: then nobody is told.
            if (self)
                self->setFailure(tr("Couldn't save it: %1").arg(errorMessage(error)));
        }
    }(QPointer(this), std::move(edit));
}

// testCase is a copy, so m_cases may be replaced while the edit waits. nextVerdict works out the
// status to store from the present one and the pressed verdict. The bug chat doesn't wait for the
// save to succeed: "fail" on a case at "pass" opens it, "fail" on a case already at "fail"
// doesn't.
void VerifyPane::set(TestCase testCase, const QString &verdict)
{
    const QString status = Homes::nextVerdict(testCase.status, verdict);
    save([model = QPointer(&m_context.model), testCase, status]() -> QCoro::Task<> {
        if (model)
            co_await ProjectEdits::of(*model).records().setTestCase(testCase, status);
    });
    if (verdict == QLatin1String("fail") && testCase.status != QLatin1String("fail"))
        startBug(testCase.text);
}

// text is the failed case's wording, or empty when the bug button was used.
void VerifyPane::startBug(const QString &text)
{
    m_context.nav.open(m_row.id);
    m_context.nav.chat(Homes::bugPrompt(m_row.meta.key, text));
}

// The values are copied before the wait because setStory can change m_row meanwhile. The message
// is said only after setStatus has finished; if that throws, say is skipped and save shows the
// failure.
void VerifyPane::pass()
{
    save([model = QPointer(&m_context.model), id = m_row.id, people = m_context.account.people(), say = m_say,
          key = m_row.meta.key]() -> QCoro::Task<> {
        if (!model)
            co_return;
        co_await ProjectEdits::of(*model).stories().setStatus(id, QStringLiteral("done"), std::nullopt, people);
        say(tr("%1 passed QA").arg(key), tr("Moved to Done. The sprint burndown updated."));
    });
}

// Returns early when nothing changes, so a repeated call doesn't take the focus again. Closing
// keeps the typed reason.
void VerifyPane::setSendingBack(bool open)
{
    if (open == isSendingBack())
        return;
    m_form->setVisible(open);
    if (open)
        m_reason->setFocus(Qt::OtherFocusReason);
}

// Reads the form's own hidden flag, which, unlike isVisible, doesn't depend on the pane being on
// screen.
bool VerifyPane::isSendingBack() const
{
    return !m_form->isHidden();
}

// Sends the story back in order: the status with its note, the message, then the reason as a
// comment.
void VerifyPane::submit()
{
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty())
        return;
    const QString first = ownerFirstName();
    // Closes before save starts, since the edit reopens the form on failure and closing it
    // afterwards would undo that.
    setSendingBack(false);
    save([self = QPointer(this), model = QPointer(&m_context.model), id = m_row.id,
          note = tr("Sent back by %1: %2").arg(m_context.model.meShort(), reason), reason,
          people = m_context.account.people(), say = m_say,
          title = tr("%1 sent back to %2").arg(m_row.meta.key, first)]() -> QCoro::Task<> {
        if (!model)
            co_return;
        try {
            co_await ProjectEdits::of(*model).stories().setStatus(id, QStringLiteral("in_progress"), note, people);
        } catch (...) {
            // The reason stays for another try, in the reopened form.
            if (self)
                self->setSendingBack(true);
            // Passed on so that save shows the error; the message, the clearing and the comment
            // are skipped.
            throw;
        }
        say(title, std::nullopt);
        // The pane and the model are checked again, as either may have been deleted during the
        // wait.
        if (self)
            self->m_reason->clear();
        if (model)
            co_await ProjectEdits::of(*model).records().addComment(reason, id);
    });
}

// Asks for the story's test cases when the pane is first shown, so building a pane makes no edit
// by itself. The flag is set before the edit starts, so later shows don't repeat it, even after a
// failure.
void VerifyPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_ensured)
        return;
    m_ensured = true;
    save([model = QPointer(&m_context.model), id = m_row.id]() -> QCoro::Task<> {
        if (model)
            co_await ProjectEdits::of(*model).records().ensureTestCases(id);
    });
}

void VerifyPane::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    painter.setPen(QPen(colors[Token::line], 1));
    painter.setBrush(colors[Token::panel]);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    // The footer is a direct child, so its position is already in the pane's coordinates. The line
    // lies on its top edge, within the 12 of margin that buildFooter leaves.
    if (const QWidget *footer = findChild<QWidget *>(QStringLiteral("verifyFooter")))
        painter.fillRect(QRect(footer->x(), footer->y(), footer->width(), 1), colors[Token::line]);
}

} // namespace Homes::Qa
