/*
 * Shows one coding session and sends the user's messages to it. Widgets are made once in the
 * constructor, apart from the step rows; refresh() is the single way from state to screen, and the
 * setters, store signals, typing and the timer all lead there. It has CodingRules::panel() turn
 * the session and the user's rights into what is shown. send() marks the panel busy and starts a
 * coroutine around ProjectCoding::say(), whose callback stores the outcome and refreshes again.
 * m_busy, m_failure, m_allSteps and m_composerKind carry state from one refresh to the next.
 */
#include "views/coding/session_panel.h"

#include "core/backend/error_text.h"
#include "core/coding/coding_rules.h"
#include "core/coding/project_coding.h"
#include "core/connectors/project_connectors.h"
#include "core/project/project_model.h"
#include "views/coding/coding_style.h"
#include "views/controls/dot.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/return_sends.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/rule.h"
#include "views/controls/spinner.h"
#include "views/forms/text_area.h"
#include "views/layouts/first_fit.h"
#include "views/layouts/flow_layout.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int shortList = 8;
// A tick only calls refresh(), which reads the clock again for the duration in the header. A live
// session gets one every 30 seconds, a finished one every hour.
constexpr int liveTickMs = 30'000;
constexpr int finishedTickMs = 3'600'000;

// Parameters are taken by value because the coroutine goes on after its caller has returned, when
// references could dangle. The two QPointers turn null if the store or the panel is destroyed
// during the wait.
QCoro::Task<> sendMessage(QPointer<ProjectCoding> coding, QString id, QString kind, QString text,
                          QPointer<SessionPanel> panel, std::function<void(const std::optional<QString> &)> done)
{
    // Stays empty on success, and that is how \a done tells success from failure.
    std::optional<QString> failure;
    try {
        if (coding)
            co_await coding->say(id, kind, text);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // \a done runs only while the panel exists, so the callback may use the panel without a check
    // of its own.
    if (panel)
        done(failure);
}

//! The pull request's link: 13 medium in the brand's text colour, its symbol before it.
LinkButtonStyle prLinkStyle(const Styles &styles, const CodingStyle &s)
{
    LinkButtonStyle style = textLinkStyle(styles.colors, 13, Color::Token::brandText);
    style.font = s.bodyMedium;
    return style;
}

constexpr int askingDotSize = 9;
constexpr int sendArrowSize = 11;

} // namespace

// Builds and connects the widgets but doesn't call refresh(), so texts stay empty and the timer
// stands still until the first setter or signal. The style members start with the present theme's
// values and are assigned anew in each refresh.
SessionPanel::SessionPanel(const Styles &styles, ProjectModel &model, QWidget *parent)
    : QFrame(parent)
    , m_styles(styles)
    , m_model(model)
    , m_now([] { return QDateTime::currentDateTimeUtc(); })
    , m_boxStyle(CodingStyle::build(styles.colors).composer)
    , m_fieldStyle(CodingStyle::build(styles.colors).composerField)
    , m_linkStyle(prLinkStyle(styles, CodingStyle::build(styles.colors)))
    , m_icon(new QLabel)
    , m_dot(new Dot({{}, askingDotSize}))
    , m_spinner(new Spinner(styles.spinner, 13))
    , m_heading(new ElidingLabel)
    , m_sub(plainLabel(QString()))
    , m_credits(plainLabel(QString()))
    , m_stop(new PushButton(styles.quiet, QString()))
    , m_branch(plainLabel(QString()))
    , m_paragraph(plainLabel(QString()))
    , m_showAll(new QToolButton)
    , m_steps(new QWidget)
    , m_stepRows(new QVBoxLayout)
    , m_question(plainLabel(QString()))
    , m_questionBox(new QFrame)
    , m_summary(plainLabel(QString()))
    , m_commits(plainLabel(QString()))
    , m_link(new LinkButton(m_linkStyle, QString()))
    , m_composerBox(new ComposerBox(m_boxStyle))
    , m_text(new TextArea(m_fieldStyle))
    , m_send(new PushButton(styles.limeSmall, QString()))
    , m_hint(plainLabel(tr("It reads this after the step it's on.")))
    , m_failureLabel(plainLabel(QString()))
    , m_tick(new QTimer(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header on one line when it fits, else the heading over the time and credits.
    auto *header = new QWidget;
    auto *headerFrame = new QVBoxLayout(header);
    headerFrame->setContentsMargins(12, 8, 12, 8);
    auto *arranged = new QWidget;
    // The same widgets take part in both arrangements: each use() gives a layout item for the
    // arrangement being built, so a widget's state needs setting only once.
    m_header = new FirstFit(arranged);
    headerFrame->addWidget(arranged);
    m_heading->setWrapping();
    m_credits->setToolTip(tr("AI credits this session has used, against its limit. The dev box's running time is billed to "
                             "the workspace separately."));
    using Sizing = FirstFit::Sizing;
    // Takes the spare width, at least 8, and so pushes what follows it to the right edge.
    const auto flexibleGap = [] { return new QSpacerItem(8, 0, QSizePolicy::Expanding, QSizePolicy::Minimum); };

    auto *oneLine = new QHBoxLayout;
    oneLine->setSpacing(10);
    oneLine->addItem(m_header->use(m_icon));
    oneLine->addItem(m_header->use(m_dot));
    oneLine->addItem(m_header->use(m_spinner));
    QLayoutItem *heading = m_header->use(m_heading, Sizing::Whole);
    heading->setAlignment(Qt::AlignVCenter);
    oneLine->addItem(heading);
    oneLine->addItem(m_header->use(m_sub, Sizing::Whole));
    oneLine->addSpacerItem(flexibleGap());
    oneLine->addItem(m_header->use(m_credits, Sizing::Whole));
    oneLine->addItem(m_header->use(m_stop));
    // Added before the two-line arrangement, as it is the preferred one.
    m_header->addArrangement(oneLine);

    auto *twoLines = new QVBoxLayout;
    twoLines->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(10);
    // The casts give the list one element type; pointers to three different classes wouldn't
    // deduce one.
    for (QWidget *mark : {static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_dot), static_cast<QWidget *>(m_spinner)}) {
        QLayoutItem *item = m_header->use(mark);
        // Keeps the mark beside the first line when the heading wraps.
        item->setAlignment(Qt::AlignTop);
        top->addItem(item);
    }
    top->addItem(m_header->use(m_heading, Sizing::NoIdealWidth));
    top->addSpacerItem(flexibleGap());
    QLayoutItem *stop = m_header->use(m_stop);
    stop->setAlignment(Qt::AlignTop);
    top->addItem(stop);
    twoLines->addLayout(top);
    auto *below = new FlowLayout(8);
    // A mark 13 wide and the row's spacing of 10 put the heading at 23, so this margin lines the
    // time and credits up under it.
    below->setContentsMargins(23, 0, 0, 0);
    below->addItem(m_header->use(m_sub));
    below->addItem(m_header->use(m_credits));
    twoLines->addLayout(below);
    m_header->addArrangement(twoLines);
    column->addWidget(header);
    auto *rule = new Rule({CodingStyle::build(styles.colors).line});
    // refresh() finds the rule by this name to recolour it, so the name must be the same in both
    // places.
    rule->setObjectName(QStringLiteral("rule"));
    column->addWidget(rule);

    auto *content = new QVBoxLayout;
    // Kept as a member because refresh() moves the paragraph within this layout.
    m_content = content;
    content->setContentsMargins(12, 10, 12, 10);
    content->setSpacing(10);
    column->addLayout(content);
    m_branch->setTextInteractionFlags(Qt::TextSelectableByMouse);
    content->addWidget(m_branch);
    m_paragraph->setWordWrap(true);
    content->addWidget(m_paragraph);

    auto *stepColumn = new QVBoxLayout(m_steps);
    stepColumn->setContentsMargins(0, 0, 0, 0);
    stepColumn->setSpacing(4);
    m_showAll->setAutoRaise(true);
    stepColumn->addWidget(m_showAll, 0, Qt::AlignLeft);
    // This inner layout holds nothing but step rows, so refresh() can empty it without touching
    // the "Show all" button above.
    m_stepRows->setSpacing(4);
    stepColumn->addLayout(m_stepRows);
    content->addWidget(m_steps);

    auto *question = new QVBoxLayout(m_questionBox);
    question->setContentsMargins(12, 8, 12, 8);
    question->setSpacing(4);
    m_question->setWordWrap(true);
    question->addWidget(m_question);
    auto *paused = plainLabel(tr("Paused while it waits, so it isn't using AI credits. After 30 minutes it decides itself and "
                                 "says what it chose."));
    // The label has no member; refresh() looks it up by this name inside the question box.
    paused->setObjectName(QStringLiteral("paused"));
    paused->setWordWrap(true);
    question->addWidget(paused);
    content->addWidget(m_questionBox);

    m_summary->setWordWrap(true);
    content->addWidget(m_summary);
    m_commits->setWordWrap(true);
    content->addWidget(m_commits);
    m_link->setSymbol(QStringLiteral("arrow.up.right.square"));
    content->addWidget(m_link, 0, Qt::AlignLeft);

    auto *composer = new QHBoxLayout(m_composerBox);
    composer->setContentsMargins(11, 6, 7, 6);
    composer->setSpacing(8);
    m_text->setLineRange(1, 6);
    // One line leaves no room for a bar; past six lines the caret and the wheel scroll.
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_composerBox->followFocusOf(m_text);
    // Return and the Send button take the same path. The kind is read when sending, so it is the
    // one the last refresh() chose.
    connect(new ReturnSends(m_text), &ReturnSends::sendRequested, this, [this] { send(m_composerKind); });
    composer->addWidget(m_text, 1, Qt::AlignBottom);
    composer->addWidget(m_send, 0, Qt::AlignBottom);
    content->addWidget(m_composerBox);
    content->addWidget(m_hint);
    m_failureLabel->setWordWrap(true);
    content->addWidget(m_failureLabel);

    connect(m_showAll, &QToolButton::clicked, this, [this] {
        // setSession() doesn't reset this, so the full list stays open as new steps arrive.
        m_allSteps = true;
        refresh();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] { send(QStringLiteral("stop")); });
    connect(m_send, &QAbstractButton::clicked, this, [this] { send(m_composerKind); });
    connect(m_link, &QAbstractButton::clicked, this, [this] {
        // The address goes through webLink() again at the click, and nothing opens when that gives
        // no link.
        if (const std::optional<QUrl> address = CodingRules::webLink(m_session.prUrl))
            QDesktopServices::openUrl(*address);
    });
    // Each edit refreshes, because Send is enabled only while there is text to send. refresh()
    // leaves the text itself alone.
    connect(m_text, &QPlainTextEdit::textChanged, this, &SessionPanel::refresh);
    connect(m_tick, &QTimer::timeout, this, &SessionPanel::refresh);
    // Settings and connectors decide the provider, which names the host on the pull request's
    // link.
    connect(&model.coding(), &ProjectCoding::settingsChanged, this, &SessionPanel::refresh);
    connect(&model.connectors(), &ProjectConnectors::listChanged, this, &SessionPanel::refresh);
}

void SessionPanel::setSession(const CodeSession &session)
{
    // Only the session is replaced: a half-written message, a send under way and the last failure
    // are kept.
    m_session = session;
    refresh();
}

void SessionPanel::setPeople(const QHash<QString, Person> &people)
{
    m_people = people;
    refresh();
}

void SessionPanel::setClock(std::function<QDateTime()> now)
{
    m_now = std::move(now);
    refresh();
}

// Empty in two cases: the session names no requester, or the requester isn't among the known
// people. refresh() has to word its texts for both.
std::optional<Person> SessionPanel::starter() const
{
    if (!m_session.requestedBy)
        return std::nullopt;
    const auto found = m_people.constFind(*m_session.requestedBy);
    return found == m_people.cend() ? std::nullopt : std::optional(*found);
}

QString SessionPanel::heading() const
{
    return m_heading->text();
}

QString SessionPanel::subLine() const
{
    return m_sub->text();
}

QString SessionPanel::credits() const
{
    return m_credits->text();
}

QString SessionPanel::paragraph() const
{
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false
    // whenever the panel or a parent isn't on screen.
    return m_paragraph->isHidden() ? QString() : m_paragraph->text();
}

QString SessionPanel::failure() const
{
    return m_failureLabel->isHidden() ? QString() : m_failureLabel->text();
}

QStringList SessionPanel::shownSteps() const
{
    QStringList texts;
    for (int i = 0; i < m_stepRows->count(); ++i) {
        // Each row made by refresh() has a label of this name, so the lookup finds one.
        if (QWidget *row = m_stepRows->itemAt(i)->widget())
            texts.append(row->findChild<QLabel *>(QStringLiteral("stepText"))->text());
    }
    return texts;
}

int SessionPanel::headerArrangement() const
{
    return m_header->choice(m_header->geometry().width());
}

void SessionPanel::paintEvent(QPaintEvent *)
{
    const CodingStyle s = CodingStyle::build(m_styles.colors);
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()), {s.bg, s.line, qreal(s.panelRadius)});
}

// Sets every part from the session, the stores and the panel's own flags. It runs on each
// keystroke and tick, so it must be repeatable and must keep what the user has typed.
void SessionPanel::refresh()
{
    const CodingStyle s = CodingStyle::build(m_styles.colors);
    const CodeSession &session = m_session;
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    // Goes into panel() below, whose result decides the stop button and the composer.
    const bool canSteer = CodingRules::maySteer(session, m_model.meId(), member);
    const std::optional<Person> person = starter();
    const QString first = CodingRules::firstName(person ? std::optional(person->name) : std::nullopt);
    const std::optional<QString> provider =
        CodingRules::provider(m_model.connectors().list().value_or(QList<Connector>()), m_model.coding().settings());
    const CodingRules::Panel panel = CodingRules::panel(session, canSteer, first, provider);
    const bool live = session.isLive();
    // Starting a running timer begins its interval again. A refresh 20 seconds into a wait of 30
    // puts the next tick a full 30 seconds away, and the time was just brought up to date anyway.
    m_tick->start(live ? liveTickMs : finishedTickMs);

    using PanelIcon = CodingRules::Panel::Icon;
    m_spinner->setVisible(panel.icon == PanelIcon::spinner);
    m_dot->setVisible(panel.icon == PanelIcon::askingDot);
    m_dot->setColor(s.amber);
    // The complement of the two conditions above, so exactly one of the three marks shows.
    m_icon->setVisible(panel.icon != PanelIcon::spinner && panel.icon != PanelIcon::askingDot);
    switch (panel.icon) {
    case PanelIcon::pull:
        m_icon->setPixmap(Icon::symbol(QStringLiteral("arrow.triangle.pull"), s.green, 13).pixmap(13));
        break;
    case PanelIcon::merge:
        m_icon->setPixmap(Icon::symbol(QStringLiteral("arrow.triangle.merge"), s.green, 13).pixmap(13));
        break;
    case PanelIcon::warning:
        m_icon->setPixmap(Icon::symbol(QStringLiteral("exclamationmark.triangle"), s.red, 13).pixmap(13));
        break;
    // For the dot and the spinner the label is hidden, so its picture doesn't matter. They are
    // listed because a switch without a default lets the compiler warn about an enumerator it
    // doesn't handle.
    case PanelIcon::askingDot:
    case PanelIcon::stop:
    case PanelIcon::spinner:
        m_icon->setPixmap(Icon::symbol(QStringLiteral("stop.circle"), s.muted, 13).pixmap(13));
        break;
    }
    dressLabel(m_heading, s.bodyMedium, s.ink);
    m_heading->setText(panel.heading);
    dressLabel(m_sub, s.small, s.muted);
    // Both values go in with one arg() call, which replaces in a single pass: a "%2" inside a name
    // stays as it is.
    m_sub->setText(tr("for %1 · %2").arg(first, session.duration(m_now())));
    dressLabel(m_credits, s.mono, s.muted);
    const QLocale locale;
    // The locale groups the digits, so 1200 reads "1,200" in US English.
    m_credits->setText(tr("%1 / %2 credits").arg(locale.toString(session.spentCredits), locale.toString(session.capCredits)));
    m_stop->setText(panel.stopTitle);
    // An empty title means there is nothing to stop or no right to do so, as panel() decides.
    m_stop->setVisible(!panel.stopTitle.isEmpty());
    m_stop->setEnabled(!m_busy);
    findChild<Rule *>(QStringLiteral("rule"))->setColor(s.line);

    dressLabel(m_branch, s.mono, s.muted);
    m_branch->setText(session.repo ? *session.repo + QStringLiteral(" · ") + session.branch : session.branch);
    dressLabel(m_paragraph, s.body, s.text2);
    m_paragraph->setText(panel.paragraph);
    m_paragraph->setVisible(!panel.paragraph.isEmpty());
    // What a session waits for comes before its steps; how a failed or stopped one ended, after them.
    const bool after = session.status == QLatin1String("failed") || session.status == QLatin1String("stopped");
    // Moves the paragraph only when its place is wrong, so that most refreshes leave the layout
    // alone. For a failed session with the paragraph at 1 and the steps at 2, "is after" is false
    // but wanted, so it moves.
    if ((m_content->indexOf(m_paragraph) > m_content->indexOf(m_steps)) != after) {
        m_content->removeWidget(m_paragraph);
        // The steps' index is read after the removal, which may have shifted it: steps at 2 are
        // now at 1, and the paragraph goes in at 2, right behind them. Without the + 1 it lands in
        // front.
        m_content->insertWidget(m_content->indexOf(m_steps) + (after ? 1 : 0), m_paragraph);
    }

    // Steps: the last eight unless every one was asked for.
    while (QLayoutItem *item = m_stepRows->takeAt(0)) {
        // takeAt() only detaches the item; the widget and the item each have to be deleted.
        delete item->widget();
        delete item;
    }
    const qsizetype total = session.steps.size();
    // The index of the first step shown. With 11 steps it is 3, so steps 3 to 10 make eight rows
    // and the button appears; with 8 or fewer, or after "Show all", it is 0 and the button hides.
    const qsizetype first8 = m_allSteps || total <= shortList ? 0 : total - shortList;
    m_steps->setVisible(total > 0);
    m_showAll->setVisible(first8 > 0);
    m_showAll->setText(tr("Show all %1 steps").arg(total));
    m_showAll->setFont(s.small);
    // An asking session is paused, so its last step gets a checkmark like the others.
    const bool spinning = live && session.status != QLatin1String("asking");
    for (qsizetype i = first8; i < total; ++i) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(6);
        // Only the newest step can still be under way.
        if (spinning && i == total - 1) {
            auto *spinner = new Spinner(m_styles.spinner, 11);
            spinner->setContentsMargins(0, 2, 0, 0);
            line->addWidget(spinner, 0, Qt::AlignTop);
        } else {
            QLabel *mark = symbolLabel(QStringLiteral("checkmark"), s.muted, 10);
            mark->setContentsMargins(0, 3, 0, 0);
            line->addWidget(mark, 0, Qt::AlignTop);
        }
        QLabel *text = styledLabel(session.steps.at(i).t, s.note, s.muted);
        text->setObjectName(QStringLiteral("stepText"));
        text->setWordWrap(true);
        line->addWidget(text, 1);
        m_stepRows->addWidget(row);
    }

    // The status alone isn't enough: without a question's text the box would be empty.
    const bool asks = session.status == QLatin1String("asking") && session.question;
    m_questionBox->setVisible(asks);
    dressLabel(m_question, s.bodyMedium, s.ink);
    m_question->setText(session.question.value_or(QString()));
    dressLabel(m_questionBox->findChild<QLabel *>(QStringLiteral("paused")), s.small, s.muted);
    // QLabel derives from QFrame, so the first rule would put a border and fill on the labels
    // inside too; the second takes them off. HexArgb keeps the alpha, which a plain colour name
    // would drop.
    m_questionBox->setStyleSheet(QStringLiteral("QFrame { background: %1; border: 1px solid %2; border-radius: 6px; } "
                                                "QLabel { border: none; background: transparent; }")
                                     .arg(Color::faded(s.amber, 0.1).name(QColor::HexArgb), Color::faded(s.amber, 0.4).name(QColor::HexArgb)));

    m_summary->setVisible(panel.prBlock && session.summary);
    dressLabel(m_summary, s.body, s.text2);
    m_summary->setText(session.summary.value_or(QString()));
    m_commits->setVisible(panel.prBlock);
    dressLabel(m_commits, s.small, s.muted);
    // Uses the first name for whom the work was done and the full name for the commits, or "them"
    // when the starter isn't known.
    m_commits->setText(tr("Implemented by Vantoly for %1 from %2. Commits are by %3, with Vantoly as co-author.")
                           .arg(first, session.storyKey, person ? person->name : tr("them")));
    // Outside the pull request block, or when webLink() gives nothing, the link is hidden.
    const std::optional<QUrl> link = panel.prBlock ? CodingRules::webLink(session.prUrl) : std::nullopt;
    m_link->setVisible(link.has_value());
    m_linkStyle = prLinkStyle(m_styles, s);
    m_link->setText(tr("Open on %1").arg(CodeBox::hostName(provider)));

    const CodingRules::ComposerText composer = CodingRules::composerText(panel.composer, session.storyKey);
    // Kept for the Return key and the Send button. While it is empty, send() refuses.
    m_composerKind = composer.kind;
    m_composerBox->setVisible(panel.composer != CodingRules::Panel::Composer::none);
    m_boxStyle = s.composer;
    // Assigning the style repaints nothing by itself.
    m_composerBox->update();
    m_text->setPlaceholderText(composer.placeholder);
    m_fieldStyle = s.composerField;
    m_text->setFont(s.composerField.font);
    // "Send" is its arrow alone, in the pill's padding; the other titles are words.
    const bool arrow = composer.button == tr("Send");
    m_send->setText(arrow ? QString() : composer.button);
    m_send->setIcon(arrow ? Icon::symbol(QStringLiteral("arrow.up"), s.onBrand, sendArrowSize) : QIcon());
    m_send->setIconSize(QSize(sendArrowSize, sendArrowSize));
    const int pad = arrow ? m_styles.limeSmall.paddingX : 0;
    m_send->setContentsMargins(pad, 0, pad, 0);
    // The arrow has no text, so the title is given to screen readers here in both cases.
    m_send->setAccessibleName(composer.button);
    m_send->setBusy(m_busy);
    // Trims as send() does, so text of spaces alone leaves the button off.
    m_send->setEnabled(!m_busy && !m_text->toPlainText().trimmed().isEmpty());
    m_hint->setVisible(panel.composer == CodingRules::Panel::Composer::live);
    dressLabel(m_hint, s.mono, s.muted);
    // Must follow dressLabel(), which sets a font along with the colour.
    m_hint->setFont(s.hint);

    // A failure stays on show until the next send() resets it.
    m_failureLabel->setVisible(m_failure.has_value());
    dressLabel(m_failureLabel, s.note, s.red);
    m_failureLabel->setText(m_failure.value_or(QString()));
    update();
}

// Stop needs no text and leaves a half-written message where it is; the other kinds send the
// trimmed text.
void SessionPanel::send(const QString &kind)
{
    const QString text = kind == QLatin1String("stop") ? QString() : m_text->toPlainText().trimmed();
    // The buttons are disabled in these states, but the Return key gets here without them, so the
    // checks are needed.
    if (m_busy || kind.isEmpty() || (kind != QLatin1String("stop") && text.isEmpty()))
        return;
    // A pressed button that now waits hands its focus to the panel, not to the next control
    // down the page: the page would scroll to that one.
    if (m_send->hasFocus() || m_stop->hasFocus())
        setFocus(Qt::OtherFocusReason);
    // Set before the coroutine starts: should that finish at once, its callback has already
    // cleared the flag, and setting it afterwards would lock the panel. The refresh then shows the
    // busy state and removes the old failure.
    m_busy = true;
    m_failure.reset();
    refresh();
    QPointer<SessionPanel> self(this);
    // The returned task isn't kept; the coroutine runs on without it and reports through the
    // callback. The session's id is copied now, so a later setSession() doesn't redirect the
    // message.
    sendMessage(&m_model.coding(), m_session.id, kind, text, self, [self, kind](const std::optional<QString> &failure) {
        // Cleared before the text is, because clearing the text triggers a refresh of its own.
        self->m_busy = false;
        self->m_failure = failure;
        // After a failure the text stays, ready to be sent again.
        if (!failure && kind != QLatin1String("stop"))
            self->m_text->clear();
        self->refresh();
    });
}
