#include "views/planning/roadmap_view.h"

#include "core/edits/planning_edits.h"
#include "core/planning/planning.h"
#include "core/planning/release_figures.h"
#include "core/project/project_model.h"
#include "core/text/texts_p.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/forms/text_input.h"
#include "views/planning/epic_tile.h"
#include "views/planning/release_column.h"
#include "views/planning/schedule_cards_p.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QDateEdit>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int cardPadding = 14;

void transparent(QScrollArea *scroll)
{
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
}

} // namespace

RoadmapView::RoadmapView(ProjectModel &model, Account &account, Theme &theme, QWidget *parent)
    : SchedulePage(model, account, theme, tr("Roadmap"), tr("New release"), 16, parent), m_run(runner()),
      m_rowScroll(new QScrollArea), m_rowPage(new QWidget), m_row(new QHBoxLayout(m_rowPage)), m_form(nullptr),
      m_formName(new TextInput(theme.styles().input)), m_formDate(new QDateEdit),
      m_formAdd(new PushButton(theme.styles().limeSmall, tr("Add")))
{
    m_rowScroll->setWidget(m_rowPage);
    transparent(m_rowScroll);
    m_rowScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rowScroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    m_row->setContentsMargins(m_style.margin, 0, m_style.margin, 8);
    m_row->setSpacing(14);
    m_row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column()->addWidget(m_rowScroll);

    // The new-release form stays while the rows change around it.
    auto *form = new ScheduleCard(m_style, ScheduleCard::Look::form);
    m_form = form;
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    fields->setSpacing(10);
    fields->addWidget(styledLabel(tr("New release"), m_style.columnTitle, m_style.ink));
    m_formName->setPlaceholderText(tr("Name, e.g. v1.0"));
    fields->addWidget(m_formName);
    auto *target = new QHBoxLayout;
    auto *targetLabel = styledLabel(tr("Target"), m_style.body, m_style.ink);
    targetLabel->setBuddy(m_formDate);
    target->addWidget(targetLabel);
    m_formDate->setCalendarPopup(true);
    m_formDate->setDisplayFormat(QStringLiteral("MMM d, yyyy"));
    m_formDate->setFont(m_style.body);
    m_formDate->setDate(QDate::currentDate().addDays(30));
    target->addWidget(m_formDate, 1);
    fields->addLayout(target);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_formAdd);
    auto *cancel = new PushButton(m_style.quiet, tr("Cancel"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    fields->addLayout(buttons);
    form->hide();
    m_row->addWidget(form);
    m_formAdd->setEnabled(false);
    connect(m_formName, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_formAdd->setEnabled(!Texts::trimmedOfSpacesAndTabs(text).isEmpty());
    });
    connect(m_formName, &QLineEdit::returnPressed, this, &RoadmapView::add);
    connect(m_formAdd, &QAbstractButton::clicked, this, &RoadmapView::add);
    connect(cancel, &QAbstractButton::clicked, m_form, &QWidget::hide);
    connect(action(), &QAbstractButton::clicked, this, [this] {
        m_formName->clear();
        m_form->show();
        m_formName->setFocus();
    });

    refresh();
}

QString RoadmapView::unscheduledNote() const
{
    return m_unscheduledNote ? m_unscheduledNote->text() : QString();
}

QStringList RoadmapView::releasedLines() const
{
    QStringList lines;
    for (const QLabel *line : m_releasedLines)
        lines.append(line->text());
    return lines;
}

bool RoadmapView::isFormShown() const
{
    return !m_form->isHidden();
}

void RoadmapView::refresh()
{
    const ReleaseRoadmap roadmap = Planning::releases(m_model.files(), m_model.versions(), m_model.facts());
    QList<ReleaseRow> upcoming;
    QList<ReleaseRow> released;
    QStringList names;
    for (const ReleaseRow &row : roadmap.rows) {
        (row.record.state == QLatin1String("released") ? released : upcoming).append(row);
        names.append(row.record.name);
    }
    const bool planner = isPlanner();
    const int width = ReleaseFigures::columnWidth(scroll()->viewport()->width());

    setHint(ReleaseFigures::summary(upcoming.size(), roadmap.unscheduled.size(), roadmap.velocity.perSprint));
    placeHeader(scroll()->viewport()->width() - 2 * m_style.margin, planner);
    if (!planner)
        m_form->hide();
    m_form->setFixedWidth(width);

    // Everything after the form is drawn anew from the rows.
    while (m_row->count() > 1) {
        QLayoutItem *item = m_row->takeAt(1);
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    m_columns.clear();
    m_unscheduledTiles.clear();
    m_unscheduledNote = nullptr;
    m_releasedLines.clear();
    for (const ReleaseRow &row : std::as_const(upcoming)) {
        auto *column = new ReleaseColumn(m_style, m_theme.styles(), m_model, m_account, m_run, row, names, planner, width);
        connect(column, &ReleaseColumn::openRequested, this, &RoadmapView::openRequested);
        m_row->addWidget(column, 0, Qt::AlignTop);
        m_columns.append(column);
    }
    m_row->addWidget(unscheduledCard(roadmap.unscheduled, names, planner, width), 0, Qt::AlignTop);
    if (!released.isEmpty())
        m_row->addWidget(releasedCard(released, width - 20), 0, Qt::AlignTop);
    m_rowPage->adjustSize();
}

QWidget *RoadmapView::unscheduledCard(const QList<EpicRow> &epics, const QStringList &names, bool planner, int width)
{
    auto *card = new ScheduleCard(m_style, ScheduleCard::Look::dashed);
    card->setFixedWidth(width);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(12);
    auto *heading = new QVBoxLayout;
    heading->setSpacing(2);
    heading->addWidget(styledLabel(tr("Not scheduled"), m_style.columnTitle, m_style.ink));
    heading->addWidget(styledLabel(tr("Epics that aren't in a release yet"), m_style.small, m_style.muted));
    layout->addLayout(heading);
    for (const EpicRow &epic : epics) {
        auto *tile = new EpicTile(m_style, m_theme.styles(), m_model, m_account, m_run, epic, names, planner);
        connect(tile, &EpicTile::openRequested, this, &RoadmapView::openRequested);
        layout->addWidget(tile);
        m_unscheduledTiles.append(tile);
    }
    if (epics.isEmpty()) {
        m_unscheduledNote = styledLabel(tr("Every epic is in a release."), m_style.message, m_style.muted);
        layout->addWidget(m_unscheduledNote);
    }
    return card;
}

QWidget *RoadmapView::releasedCard(const QList<ReleaseRow> &released, int width)
{
    auto *card = new ScheduleCard(m_style, ScheduleCard::Look::plain);
    card->setFixedWidth(width);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(10);
    layout->addWidget(styledLabel(tr("Released"), m_style.cardTitle, m_style.muted));
    for (const ReleaseRow &row : released) {
        auto *entry = new QVBoxLayout;
        entry->setSpacing(2);
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        QLabel *name = styledLabel(row.record.name, m_style.releasedName, m_style.ink);
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->addWidget(name, 1, Qt::AlignBaseline);
        line->addWidget(styledLabel(Days::shortLabel(row.record.date), m_style.small, m_style.muted), 0,
                        Qt::AlignBaseline);
        line->addSpacing(4);
        QLabel *figures = styledLabel(ReleaseFigures::releasedLine(row), m_style.small, m_style.muted);
        line->addWidget(figures, 0, Qt::AlignBaseline);
        entry->addLayout(line);
        m_releasedLines.append(figures);
        if (row.record.note) {
            QLabel *note = styledLabel(*row.record.note, m_style.message, m_style.text2);
            note->setWordWrap(true);
            entry->addWidget(note);
        }
        layout->addLayout(entry);
    }
    return card;
}

void RoadmapView::add()
{
    const QString name = Texts::trimmedOfSpacesAndTabs(m_formName->text());
    m_form->hide();
    if (name.isEmpty())
        return;
    m_run(m_model.edits<PlanningEdits>().updateRelease(name, std::nullopt, Days::iso(m_formDate->date()), std::nullopt,
                                                       std::nullopt),
          tr("Couldn't add %1").arg(name));
}

