/*
 * Turns a typed or dictated prompt into a project and opens it. start() locks the composer and
 * runs create(), a coroutine that makes the project and opens it with a first question for the
 * agent; failed() unlocks the composer when that throws. The recorder's state decides whether the
 * prompt or the waveform shows, and transcribe() adds the spoken words to the prompt. Changes to
 * the text, the busy flag, the recorder or the errors end in refresh(), followRecorder() or
 * refreshError(), which set the widgets from the members.
 */
#include "views/new_project/start_composer.h"

#include "core/account/account.h"
#include "core/account/address_rules.h"
#include "core/account/initials.h"
#include "core/account/project_name.h"
#include "core/account/project_opening.h"
#include "core/backend/error_text.h"
#include "core/backend/writes.h"
#include "core/text/texts_p.h"
#include "views/controls/composer_box.h"
#include "views/controls/label_p.h"
#include "views/controls/link_button.h"
#include "views/controls/painted_button.h"
#include "views/controls/push_button.h"
#include "views/controls/return_sends.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/square_button.h"
#include "views/controls/waveform.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/layouts/flow_layout.h"
#include "views/new_project/chip.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QPainter>

namespace {

//! The sparkles on a soft brand circle.
QPixmap badge(const StartComposerStyle &s, qreal ratio)
{
    // The pixmap holds device pixels while the painter works in logical ones: a badge of 36 at
    // ratio 2 is 72 pixels wide, still drawn as 36, so it stays sharp on dense screens.
    QPixmap pixmap(QSize(s.badge, s.badge) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.badgeFill);
    painter.drawEllipse(QRectF(0, 0, s.badge, s.badge));
    // Centres the icon: a badge of 36 with an icon of 16 puts it at 10.
    const int at = (s.badge - s.badgeIconSize) / 2;
    Icon::symbol(QStringLiteral("sparkles"), s.badgeIcon, s.badgeIconSize)
        .paint(&painter, QRect(at, at, s.badgeIconSize, s.badgeIconSize));
    return pixmap;
}

} // namespace

const QStringList &StartComposer::examples()
{
    static const QStringList list{
        tr("A partner portal where wholesale buyers place bulk orders and track refunds"),
        tr("An app that replaces our Excel budget sheet, on phone and web"),
        tr("Self-serve refunds in our merchant dashboard"),
    };
    return list;
}

QString StartComposer::nameFor(const QString &prompt, const std::optional<QString> &typed)
{
    // A typed name counts even when it is blank: clearing the field gives "New project", not the
    // name drawn from the prompt.
    const QString name = Texts::trimmedOfSpacesAndTabs(typed ? *typed : ProjectNaming::projectName(prompt.trimmed()));
    return name.isEmpty() ? tr("New project") : People::leading(name, People::maxNameLength, People::maxNameBytes);
}

QString StartComposer::descriptionFor(const QString &prompt)
{
    return People::cutDescription(prompt.trimmed());
}

Router::Target::Ask StartComposer::askFor(const QString &prompt)
{
    const QString whole = prompt.trimmed();
    // The question carries the whole prompt, also where descriptionFor() had to cut it.
    return {QStringLiteral("Here's what I'm building:\n\n") + whole
                + QStringLiteral("\n\nDraft the brief from this, and ask me only about what's missing."),
            whole};
}

StartComposer::StartComposer(const Styles &styles, Account &account, Router &router, std::optional<QString> workspaceId,
                             Recorder::CaptureFactory capture, QWidget *parent)
    : QWidget(parent)
    , m_looks(NewProjectStyles::build(styles))
    , m_account(account)
    , m_router(router)
    , m_workspaceId(std::move(workspaceId))
    , m_recorder(std::move(capture))
{
    const StartComposerStyle &s = m_looks.composer;
    setAttribute(Qt::WA_StyledBackground, false);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(s.padding, s.padding, s.padding, s.padding);
    column->setSpacing(s.spacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *mark = new QLabel;
    mark->setPixmap(badge(s, devicePixelRatioF()));
    mark->setFixedSize(s.badge, s.badge);
    header->addWidget(mark, 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(styledLabel(tr("What are you building?"), s.titleFont, s.title));
    QLabel *subtitle = styledLabel(tr("Type it or say it, roughly. Vantoly makes the project and starts on the brief."),
                                   s.subtitleFont, s.subtitle);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);
    // The header's widgets get their parent only here, when its layout joins the column.
    column->addLayout(header);

    m_box = new ComposerBox(s.box);
    auto *box = new QVBoxLayout(m_box);
    box->setContentsMargins(s.boxPadding, s.boxPadding, s.boxPadding, s.boxPadding);
    box->setSpacing(s.controlsGap);
    m_prompt = new TextArea(s.prompt);
    // Return starts the project, Shift+Return breaks the line.
    connect(new ReturnSends(m_prompt), &ReturnSends::sendRequested, this, &StartComposer::start);
    m_prompt->setLineRange(s.fieldMinLines, s.fieldMaxLines);
    m_prompt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_prompt->setPlaceholderText(tr("Who it's for, what it should do, anything that's fixed already…"));
    m_prompt->setAccessibleName(tr("What are you building?"));
    m_box->followFocusOf(m_prompt);
    m_recording = new Waveform(s.recording, m_recorder);
    box->addWidget(m_prompt);
    box->addWidget(m_recording);
    auto *controls = new QHBoxLayout;
    controls->setSpacing(6);
    controls->addStretch(1);
    m_mic = new SquareButton(s.square, QStringLiteral("mic"), tr("Speak instead of typing"));
    m_cancel = new SquareButton(s.square, QStringLiteral("xmark"), tr("Cancel recording"));
    m_done = new SquareButton(s.lime, QStringLiteral("checkmark"), tr("Done"));
    m_start = new PushButton(s.start, tr("Start"));
    m_start->setIcon(Icon::symbol(QStringLiteral("arrow.up"), s.start.label, s.start.iconSize));
    m_start->setIconSize(QSize(s.start.iconSize, s.start.iconSize));
    // The casts give the list one element type. All four share the line; followRecorder() shows
    // mic and Start, or cancel and done.
    for (QWidget *button : {static_cast<QWidget *>(m_mic), static_cast<QWidget *>(m_cancel),
                            static_cast<QWidget *>(m_done), static_cast<QWidget *>(m_start)})
        controls->addWidget(button, 0, Qt::AlignVCenter);
    box->addLayout(controls);
    column->addWidget(m_box);

    m_errorLine = styledLabel(QString(), s.errorFont, s.error);
    m_errorLine->setWordWrap(true);
    column->addWidget(m_errorLine);

    m_examples = new QWidget;
    auto *chips = new FlowLayout(6, m_examples);
    for (const QString &example : examples()) {
        auto *chip = new Chip(m_looks.chip, example);
        // The example is captured by copy. Setting it fires textChanged, so refresh() hides these
        // chips and shows the name row.
        connect(chip, &QAbstractButton::clicked, this, [this, example] {
            m_prompt->setPlainText(example);
            focusPrompt();
        });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    column->addWidget(m_examples);

    m_nameRow = new QWidget;
    auto *nameLine = new QHBoxLayout(m_nameRow);
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(8);
    nameLine->addWidget(styledLabel(tr("Project name"), s.nameLabelFont, s.nameLabel));
    m_nameField = new TextInput(s.name);
    m_nameField->setAccessibleName(tr("Project name"));
    nameLine->addWidget(m_nameField, 1);
    column->addWidget(m_nameRow);

    auto *footer = new QWidget;
    auto *footerFlow = new FlowLayout(4, footer);
    footerFlow->addWidget(styledLabel(tr("Want to pick roles and add your team first?"), s.footerFont, s.footer));
    m_setUp = new LinkButton(s.link, tr("Set it up yourself"));
    footerFlow->addWidget(m_setUp);
    column->addWidget(footer);

    // textChanged also fires for text set in code, so examples and transcripts refresh the
    // composer too.
    connect(m_prompt, &QPlainTextEdit::textChanged, this, &StartComposer::refresh);
    // textEdited fires for the user's typing but not for setText(), so the names refresh() fills
    // in do not count as typed.
    connect(m_nameField, &QLineEdit::textEdited, this, [this](const QString &name) {
        m_named = true;
        m_name = name;
    });
    connect(m_setUp, &QAbstractButton::clicked, this, &StartComposer::setUp);
    connect(m_start, &QAbstractButton::clicked, this, &StartComposer::start);
    connect(m_mic, &QAbstractButton::clicked, &m_recorder, &Recorder::start);
    connect(m_cancel, &QAbstractButton::clicked, &m_recorder, &Recorder::cancel);
    connect(m_done, &QAbstractButton::clicked, this, &StartComposer::finishRecording);
    connect(&m_recorder, &Recorder::stateChanged, this, &StartComposer::followRecorder);
    connect(&m_recorder, &Recorder::errorChanged, this, &StartComposer::refreshError);
    // The signals report later changes only; these calls set the first state.
    followRecorder();
    refresh();
    refreshError();
}

StartComposer::~StartComposer() = default;

QString StartComposer::text() const
{
    return m_prompt->toPlainText();
}

QString StartComposer::errorText() const
{
    // isHidden() tells whether the line itself was hidden; isVisible() would also be false while
    // the composer is not on screen.
    return m_errorLine->isHidden() ? QString() : m_errorLine->text();
}

QPlainTextEdit *StartComposer::promptField() const
{
    return m_prompt;
}

QLineEdit *StartComposer::nameField() const
{
    return m_nameField;
}

void StartComposer::start()
{
    // Return in the prompt comes here without passing the Start button, so the blank and busy
    // checks are made here as well.
    const QString prompt = text().trimmed();
    if (prompt.isEmpty() || m_busy)
        return;
    // Set before create() runs, so a second Return or click cannot make a second project. Success
    // leaves it set; failed() clears it.
    m_busy = true;
    m_error.reset();
    refresh();
    refreshError();
    // The task runs on by itself after this call. Its strings are passed by value and the composer
    // as a QPointer, so it needs nothing that dies with this widget.
    create(m_account, m_router, nameFor(prompt, m_named ? std::optional(m_name) : std::nullopt), descriptionFor(prompt),
           prompt, m_account.meId(), m_workspaceId, this);
}

QCoro::Task<> StartComposer::create(Account &account, Router &router, QString name, QString description, QString prompt,
                                    QString meId, std::optional<QString> workspaceId, QPointer<StartComposer> composer)
{
    // Only the account and the router are used once the request is out: the composer may
    // be replaced meanwhile, and the project still opens.
    QString failure;
    try {
        const QList<Writes::NewMember> members{{meId, {QStringLiteral("po"), QStringLiteral("pm")}, true}};
        const QString id = co_await Writes::createProject(name, description, QStringLiteral("starter"), members, workspaceId);
        co_await openCreatedProject(account, router, id, QStringLiteral("brief"), true, askFor(prompt));
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The pointer is null once the composer is gone; the failure then has no line to show in.
    if (!failure.isEmpty() && composer)
        composer->failed(failure);
}

void StartComposer::failed(const QString &failure)
{
    // Both refreshes read the members, so these are set first. The prompt keeps its text and can
    // be sent again.
    m_busy = false;
    m_error = tr("Couldn't start the project: %1").arg(failure);
    refresh();
    refreshError();
}

void StartComposer::finishRecording()
{
    transcribe(this);
}

QCoro::Task<> StartComposer::transcribe(QPointer<StartComposer> composer)
{
    // Runs up to here at once, while the composer still exists; it may be gone when the transcript
    // arrives, hence the check before it is used again.
    const std::optional<QString> heard = co_await composer->m_recorder.finish(std::nullopt);
    // Without a transcript the prompt stays as it was.
    if (!composer || !heard)
        co_return;
    QStringList parts{composer->text().trimmed(), *heard};
    // An empty part would leave a stray space: "A portal" and "with refunds" give "A portal with
    // refunds", and an empty prompt gives the transcript alone.
    parts.removeAll(QString());
    composer->m_prompt->setPlainText(parts.join(u' '));
    composer->focusPrompt();
}

void StartComposer::refresh()
{
    const bool blank = text().trimmed().isEmpty();
    m_prompt->setEnabled(!m_busy);
    m_start->setBusy(m_busy);
    m_start->setEnabled(!blank && !m_busy);
    m_examples->setVisible(blank);
    m_nameRow->setVisible(!blank);
    // Until the user edits the name, it follows the prompt with each change. After that m_name
    // holds, even when the prompt is cleared and written anew; comparing first avoids a setText()
    // that would move the cursor to the end.
    if (!blank && !m_named)
        m_nameField->setText(ProjectNaming::projectName(text().trimmed()));
    else if (m_named && m_nameField->text() != m_name)
        m_nameField->setText(m_name);
}

void StartComposer::refreshError()
{
    // A failed start goes before a recorder error; start() clears the former, so the latter can
    // show again.
    const std::optional<QString> line = m_error ? m_error : m_recorder.error();
    m_errorLine->setText(line.value_or(QString()));
    m_errorLine->setVisible(line.has_value());
}

void StartComposer::followRecorder()
{
    const Recorder::State state = m_recorder.state();
    const bool idle = state == Recorder::State::idle;
    m_prompt->setVisible(idle);
    m_recording->setVisible(!idle);
    m_mic->setVisible(idle);
    m_start->setVisible(idle);
    m_cancel->setVisible(!idle);
    m_done->setVisible(!idle);
    // Cancel and done show in every state but idle, yet work only while recording; once the
    // dictation is being written down they stay in place, disabled.
    m_cancel->setEnabled(state == Recorder::State::recording);
    m_done->setEnabled(state == Recorder::State::recording);
}

void StartComposer::focusPrompt()
{
    // While a project is being made the prompt is disabled, and the focus stays where it is.
    if (m_prompt->isEnabled())
        m_prompt->setFocus(Qt::OtherFocusReason);
}

void StartComposer::paintEvent(QPaintEvent *)
{
    const StartComposerStyle &s = m_looks.composer;
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()), {s.panel, s.border, s.radius});
}

void StartComposer::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    focusPrompt();
}
