/*
 * Asks for the last details before a coding session starts, then starts it and passes on the
 * user's note. The constructor lays out the fields, and refresh() fills in each text that depends
 * on the project, the limit or the email, running again whenever one of these reports a change.
 * start() marks the button busy and hands copies of the input to the coroutine startAndNote(),
 * which reports back through two callbacks: the first stores the new session's id in m_started,
 * the second ends in finished(). That stored id is what keeps a second press from starting a
 * second session.
 */
#include "views/coding/start_session_sheet.h"

#include "core/backend/error_text.h"
#include "core/coding/coding_rules.h"
#include "core/coding/project_coding.h"
#include "core/project/project_model.h"
#include "views/coding/coding_style.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/forms/labeled.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QSpinBox>
#include <QTextDocumentFragment>

namespace {

constexpr int sessionSheetWidth = 480;
// Lowest limit a session is started with; applied when the field is left and once more in start().
constexpr int leastCap = 100;

//! Starts the session unless \a started names one, then sends the note. Runs on when the
//! sheet closes: the store outlives it; the sheet hears the outcome only while it lives.
QCoro::Task<> startAndNote(QPointer<ProjectCoding> coding, QPointer<StartSessionSheet> sheet, std::optional<QString> started,
                           QString fileId, QString key, QString title, qint64 cap, QString note,
                           std::function<void(const QString &)> onStarted,
                           std::function<void(const std::optional<QString> &)> done)
{
    // The parameters are copies because the coroutine goes on after start() has returned, when
    // references to the sheet's members could dangle. The two guarded pointers are tested again
    // after a wait, as either object may be gone by then.
    std::optional<QString> failure;
    try {
        if (!started && coding) {
            const CodeSession session = co_await coding->startSession(fileId, key, title, cap);
            started = session.id;
            // Reported before the note is sent: if the note then fails, the sheet already knows
            // the id and the next press goes straight to the note.
            if (sheet)
                onStarted(session.id);
        }
        if (started && !note.isEmpty() && coding)
            co_await coding->say(*started, QStringLiteral("instruction"), note);
    } catch (const std::exception &error) {
        // One catch serves both steps, so the user sees the same kind of message whether the start
        // or the note failed; only m_started tells them apart afterwards.
        failure = errorMessage(error);
    }
    if (sheet)
        done(failure);
}

} // namespace

StartSessionSheet::StartSessionSheet(const Styles &styles, ProjectModel &model, const QString &fileId, const QString &key,
                                     const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_styles(styles)
    , m_model(model)
    , m_fileId(fileId)
    , m_key(key)
    , m_title(title)
    , m_sheet(new Sheet(styles.sheet, tr("Vantoly implements %1").arg(key), QString(), sessionSheetWidth))
    , m_branch(plainLabel(QString()))
    , m_note(new TextArea(styles.area))
    , m_cap(new QSpinBox)
    , m_dollars(plainLabel(QString()))
    , m_coAuthor(new QLabel)
    , m_limit(plainLabel(QString()))
    , m_failure(plainLabel(QString()))
    , m_cancel(new PushButton(styles.quiet, tr("Cancel")))
    , m_start(new PushButton(styles.lime, tr("Start")))
{
    const CodingStyle s = CodingStyle::build(styles.colors);
    setWindowTitle(m_sheet->title());
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);

    auto *branchRow = new QWidget;
    auto *branchLine = new QHBoxLayout(branchRow);
    branchLine->setContentsMargins(0, 0, 0, 0);
    branchLine->setSpacing(6);
    auto *branchIcon = new QLabel;
    branchIcon->setPixmap(Icon::symbol(QStringLiteral("arrow.triangle.branch"), s.muted, 12).pixmap(12));
    branchLine->addWidget(branchIcon);
    dressLabel(m_branch, s.branch, s.muted);
    m_branch->setText(CodingRules::branchName(key, title));
    branchLine->addWidget(m_branch, 1);
    m_sheet->addContent(branchRow);

    m_note->setPlaceholderText(tr("e.g. keep the old endpoint working until the app updates"));
    m_note->setLineRange(3, 5);
    m_sheet->addContent(new Labeled(styles.labeled, tr("Anything to add?"), tr("optional"), m_note));

    auto *capRow = new QWidget;
    auto *capLine = new QHBoxLayout(capRow);
    capLine->setContentsMargins(0, 0, 0, 0);
    capLine->setSpacing(8);
    capLine->addWidget(styledLabel(tr("Stop at"), s.note, s.muted));
    // Starts at 0 and not at leastCap so that the field accepts a number while it is still short.
    // Typing 250 passes through 2 and 25; leaving the field at 25 turns it into 100.
    m_cap->setRange(0, 100'000'000);
    m_cap->setGroupSeparatorShown(true);
    m_cap->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_cap->setValue(1500);
    m_cap->setFixedSize(84, 28);
    m_cap->setFont(s.body);
    m_cap->setAccessibleName(tr("Credit limit for this session"));
    capLine->addWidget(m_cap);
    dressLabel(m_dollars, s.note, s.muted);
    m_dollars->setWordWrap(true);
    capLine->addWidget(m_dollars, 1);
    m_sheet->addContent(capRow);

    // The text is read as HTML, so whatever refresh() puts in from outside has to be escaped
    // there.
    m_coAuthor->setTextFormat(Qt::RichText);
    m_coAuthor->setWordWrap(true);
    m_coAuthor->setFont(s.note);
    m_coAuthor->setContentsMargins(10, 8, 10, 8);
    m_coAuthor->setAutoFillBackground(true);
    QPalette coAuthor = m_coAuthor->palette();
    coAuthor.setColor(QPalette::Window, Color::faded(s.hover, 0.6));
    coAuthor.setColor(QPalette::WindowText, s.ink);
    m_coAuthor->setPalette(coAuthor);
    m_sheet->addContent(m_coAuthor);

    dressLabel(m_limit, s.note, s.text2);
    m_limit->setWordWrap(true);
    m_sheet->addContent(m_limit);
    dressLabel(m_failure, s.note, s.red);
    m_failure->setWordWrap(true);
    m_failure->hide();
    m_sheet->addContent(m_failure);

    m_sheet->addAction(m_cancel);
    m_sheet->addAction(m_start);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_start, &QAbstractButton::clicked, this, &StartSessionSheet::start);
    // Return and the keypad's Enter are different keys to Qt, hence two shortcuts.
    for (const QKeySequence &shortcut : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(shortcut, this), &QShortcut::activated, this, &StartSessionSheet::start);
    // The limit is raised once the field is left, not while a number is being typed.
    connect(m_cap, &QSpinBox::editingFinished, this, [this] {
        if (m_cap->value() < leastCap)
            m_cap->setValue(leastCap);
    });
    // Raising a low number in the handler above also changes the value, so the dollar amount
    // follows through this connection.
    connect(m_cap, &QSpinBox::valueChanged, this, &StartSessionSheet::refresh);
    // refresh() reads the running sessions, the repository from the settings and the number of
    // slots from the plan; one signal for each keeps the open sheet current.
    connect(&model.coding(), &ProjectCoding::sessionsChanged, this, &StartSessionSheet::refresh);
    connect(&model.coding(), &ProjectCoding::settingsChanged, this, &StartSessionSheet::refresh);
    connect(&model.coding(), &ProjectCoding::planChanged, this, &StartSessionSheet::refresh);
    refresh();
}

void StartSessionSheet::setEmail(const QString &email)
{
    m_email = email;
    refresh();
}

QString StartSessionSheet::branch() const
{
    return m_branch->text();
}

QString StartSessionSheet::limitLine() const
{
    // isHidden() looks at the label's own flag and not at its parents, so the line can be read
    // before the sheet is on screen.
    return m_limit->isHidden() ? QString() : m_limit->text();
}

QString StartSessionSheet::failure() const
{
    return m_failure->isHidden() ? QString() : m_failure->text();
}

QString StartSessionSheet::coAuthorLine() const
{
    // Drops the tags and turns entities back into characters, giving the line as the user reads
    // it.
    return QTextDocumentFragment::fromHtml(m_coAuthor->text()).toPlainText();
}

void StartSessionSheet::refresh()
{
    const CodingStyle s = CodingStyle::build(m_styles.colors);
    const ProjectCoding &coding = m_model.coding();
    // Settings may be absent, and the repository within them too; both cases fall back to a
    // general wording below.
    const std::optional<QString> repo = coding.settings() ? coding.settings()->repo : std::nullopt;
    m_sheet->setSubtitle(tr("It writes the code in %1, runs the tests and opens a draft pull request for your team to review.")
                             .arg(repo.value_or(tr("the project's repository"))));
    m_dollars->setText(tr("credits ($%1). A story usually takes a few hundred to a couple of thousand.")
                           .arg(CodingRules::dollars(m_cap->value())));

    // Name and email are escaped because the label renders rich text; a name containing < would
    // otherwise be taken as markup.
    QString coAuthor = tr("Goes out as %1").arg(QStringLiteral("<b>%1</b>").arg(m_model.meName().toHtmlEscaped()));
    if (!m_email.isEmpty())
        coAuthor += QStringLiteral(" <span style=\"color:%1\">&lt;%2&gt;</span>").arg(s.muted.name(), m_email.toHtmlEscaped());
    m_coAuthor->setText(coAuthor + tr(", with Vantoly as co-author."));

    const QList<CodeSession> running = CodingRules::running(coding.sessions());
    const int limit = CodeBox::concurrency(coding.plan());
    // If the plan allows 2 sessions and 2 are running, the line shows and the button offers to
    // queue; with 1 running, the line stays hidden.
    const bool atLimit = running.size() >= limit;
    QStringList keys;
    for (const CodeSession &session : running)
        keys.append(session.storyKey);
    // The two strings go in through a single arg() call, so a percent sign followed by a digit in
    // a key is not mistaken for a placeholder.
    m_limit->setText(tr("%1 of %2 sessions are running (%3). %4 starts by itself when one finishes.")
                         .arg(running.size())
                         .arg(limit)
                         .arg(keys.join(QStringLiteral(", ")), m_key));
    m_limit->setVisible(atLimit);
    if (!m_start->isBusy())
        m_start->setText(atLimit ? tr("Queue it") : tr("Start"));
}

void StartSessionSheet::start()
{
    // The shortcuts call start() without going through the button, so a repeated press has to be
    // stopped here.
    if (m_start->isBusy())
        return;
    // start() can run while the field still has the focus, before editingFinished has raised a low
    // number.
    if (m_cap->value() < leastCap)
        m_cap->setValue(leastCap);
    m_start->setBusy(true);
    m_failure->hide();
    QPointer<StartSessionSheet> self(this);
    // The task is not kept; QCoro runs the coroutine to its end without it. The callbacks use self
    // without a test because startAndNote() calls them only after checking the same pointer.
    startAndNote(&m_model.coding(), self, m_started, m_fileId, m_key, m_title, std::max(m_cap->value(), leastCap),
                 m_note->toPlainText().trimmed(),
                 [self](const QString &id) { self->m_started = id; },
                 [self](const std::optional<QString> &failure) { self->finished(failure); });
}

void StartSessionSheet::finished(const std::optional<QString> &failure)
{
    // Success closes the sheet. After a failure it stays open with the input intact and the button
    // free, and m_started decides what the next press repeats.
    m_start->setBusy(false);
    if (!failure) {
        accept();
        return;
    }
    m_sheet->showLine(m_failure, failure);
}
