/*
 * Asks for a sprint's name, goal and days and creates it while the dialog stays open. propose()
 * sets the days from the known sprints, and startMoved() then keeps the end from falling before
 * the start. plan() marks the button busy and starts the planSprint() coroutine, which reports to
 * finish(): an empty text closes the dialog, any other is shown so the user can try again.
 * m_lastStart ties the date methods together: it holds the start last seen, and while it is
 * invalid startMoved() does nothing.
 */
#include "views/planning/plan_sprint_form.h"

#include "core/backend/error_text.h"
#include "core/edits/planning_edits.h"
#include "core/edits/project_edits.h"
#include "core/planning/planning.h"
#include "core/planning/sprint_figures.h"
#include "core/project/project_model.h"
#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/forms/text_input.h"
#include "views/planning/schedule_style.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QDateEdit>
#include <QLabel>
#include <QPointer>
#include <QShortcut>

namespace {

constexpr int sprintFormWidth = 480;

// The texts are taken by value because they must live on in the coroutine after plan() has
// returned. The model is held by reference and has to outlive the request.
QCoro::Task<> planSprint(ProjectModel &model, QString name, QString goal, QString start, QString end,
                         QPointer<PlanSprintForm> form, std::function<void(const QString &)> done)
{
    QString failure;
    try {
        co_await ProjectEdits::of(model).planning().planSprint(name, goal, start, end);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // The callback uses the form's plain pointer, so it runs only while the QPointer shows that
    // the form still exists. Closing the form doesn't stop the request.
    if (form)
        done(failure);
}

QDateEdit *dayField(const QFont &font)
{
    auto *field = new QDateEdit;
    field->setCalendarPopup(true);
    field->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
    field->setFont(font);
    return field;
}

} // namespace

// m_number is declared before m_sheet and so is ready when the sheet's subtitle uses it; keep that
// order in the class.
PlanSprintForm::PlanSprintForm(const ScheduleStyle &style, const Styles &styles, ProjectModel &model, QWidget *parent)
    : QDialog(parent), m_model(model), m_number(SprintFigures::nextNumber(Planning::sprints(model.facts()))),
      m_sheet(new Sheet(styles.sheet, tr("Plan a sprint"),
                        tr("Then set stories' sprint to %1, or ask Vantoly to fill it.").arg(m_number), sprintFormWidth)),
      m_name(new TextInput(styles.input)), m_goal(new TextInput(styles.input)), m_start(dayField(style.body)),
      m_end(dayField(style.body)), m_failure(new QLabel), m_cancel(new PushButton(styles.quiet, tr("Cancel"))),
      m_plan(new PushButton(styles.lime, QString()))
{
    setWindowTitle(tr("Plan a sprint"));
    setWindowModality(Qt::WindowModal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_sheet);

    m_goal->setPlaceholderText(tr("Goal, e.g. tier prices at checkout"));
    m_sheet->addContent(m_name);
    m_sheet->addContent(m_goal);

    auto *days = new QWidget;
    auto *row = new QHBoxLayout(days);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    const auto labelled = [&](const QString &text, QDateEdit *field) {
        auto *label = new QLabel(text);
        label->setFont(style.body);
        label->setBuddy(field);
        row->addWidget(label);
        row->addWidget(field);
    };
    labelled(tr("Starts"), m_start);
    labelled(tr("Ends"), m_end);
    row->addStretch(1);
    m_sheet->addContent(days);

    m_failure->setWordWrap(true);
    // Error text may hold characters that look like markup; plain text shows them as they are.
    m_failure->setTextFormat(Qt::PlainText);
    m_failure->setFont(style.body);
    QPalette palette = m_failure->palette();
    palette.setColor(QPalette::WindowText, style.page.failure);
    m_failure->setPalette(palette);
    m_failure->hide();
    m_sheet->addContent(m_failure);

    m_sheet->addAction(m_cancel);
    m_sheet->addAction(m_plan);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(m_plan, &QAbstractButton::clicked, this, &PlanSprintForm::plan);
    // Return plans from any field; Escape cancels (QDialog's own).
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &PlanSprintForm::plan);
    // For number 7 an empty name makes the button read "Plan Sprint 7", and typing "Beta" makes it
    // "Plan Beta".
    connect(m_name, &QLineEdit::textChanged, this, [this] {
        m_plan->setText(tr("Plan %1").arg(m_name->text().isEmpty() ? tr("Sprint %1").arg(m_number) : m_name->text()));
        m_plan->updateGeometry();
    });
    connect(m_start, &QDateEdit::dateChanged, this, &PlanSprintForm::startMoved);
    propose(QDate::currentDate());
}

void PlanSprintForm::showEvent(QShowEvent *event)
{
    fit();
    QDialog::showEvent(event);
}

void PlanSprintForm::fit()
{
    // The sheet's wrapping subtitle would size it by its scrolling body alone.
    m_sheet->setMinimumHeight(m_sheet->sizeHint().height());
    adjustSize();
}

void PlanSprintForm::propose(const QDate &today)
{
    const QList<SprintRecord> sprints = Planning::sprints(m_model.facts());
    const QString number = QString::number(m_number);
    m_name->setPlaceholderText(tr("Sprint %1").arg(number));
    m_plan->setText(tr("Plan %1").arg(m_name->text().isEmpty() ? tr("Sprint %1").arg(number) : m_name->text()));
    const QDate start = SprintFigures::proposedStart(sprints, today);
    // Switches startMoved() off while both dates are set below, so that setting the start doesn't
    // shift the end.
    m_lastStart = QDate();
    // The minimum left by an earlier proposal could hold back an earlier end, so it is lowered
    // first and raised to the new start last.
    m_end->setMinimumDate(QDate(100, 1, 1));
    m_start->setDate(start);
    m_end->setDate(SprintFigures::proposedEnd(start));
    m_end->setMinimumDate(start);
    m_lastStart = start;
}

QString PlanSprintForm::failure() const
{
    // The old text stays in the label, so being hidden is what marks "no failure". isHidden() asks
    // about the label itself, and the answer holds even while the dialog isn't on screen.
    return m_failure->isHidden() ? QString() : m_failure->text();
}

// From 1 to 14 May the sprint spans 13 days: a start moved to 20 May lies past the end, which
// becomes 2 June. A start moved to 10 May leaves the end at 14 May and shortens the sprint.
void PlanSprintForm::startMoved(const QDate &start)
{
    if (!m_lastStart.isValid())
        return;
    // Past the end, the end moves along and the sprint keeps its length.
    if (start > m_end->date())
        m_end->setDate(start.addDays(std::max<qint64>(0, m_lastStart.daysTo(m_end->date()))));
    // Set after the end has moved; done earlier, it would pull the end up to the start and the
    // length would be lost.
    m_end->setMinimumDate(start);
    m_lastStart = start;
}

void PlanSprintForm::plan()
{
    // The Return and Enter shortcuts call this directly, past the button, so its enabled state is
    // checked here.
    if (!m_plan->isEnabled())
        return;
    m_plan->setBusy(true);
    m_failure->hide();
    planSprint(m_model, m_name->text(), m_goal->text(), Days::iso(m_start->date()), Days::iso(m_end->date()), this,
               [this](const QString &failure) { finish(failure); });
}

void PlanSprintForm::finish(const QString &failure)
{
    m_plan->setBusy(false);
    if (failure.isEmpty()) {
        accept();
        return;
    }
    m_failure->setText(tr("Couldn't plan the sprint: %1").arg(failure));
    m_failure->show();
    // The reason just shown takes extra height, so the sheet is measured again.
    fit();
}
