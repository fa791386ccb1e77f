/*
 * Shows the project's risks in one panel with two forms, a four-column table and a stacked list,
 * whose texts, marks and owners come from shared helpers. build() reads the risks and the viewer's
 * role from the model and gives the lazy columns functions that make a row by its index, so those
 * run after build() has returned. Two members outlive a build: the story ids it collects, which
 * the file signal is checked against, and the last failed assignment, which the owner pickers set
 * and the next build shows. Changes of people, of those files or of that failure go through
 * schedule().
 */
#include "views/homes/delivery/risk_register.h"

#include "core/account/account.h"
#include "core/homes/delivery_documents.h"
#include "core/project/project_model.h"
#include "views/controls/link_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/delivery/needs.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/layouts/flex_flow.h"
#include "views/layouts/lazy_column.h"
#include "views/layouts/width_switch.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace Homes::Delivery {

using Color::Token;

// Fixed in both directions, so a layout leaves the badge at its hint instead of stretching the
// tint. The badge draws no text of its own, hence the accessible name is taken from the label
// inside it.
SpottedBadge::SpottedBadge(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 6, 0);
    auto *label = new IconLabel(theme, QStringLiteral("sparkles"), tr("Vantoly spotted"), 4, 9);
    label->setFont(theme.area<HomeStyles>().mark);
    label->setToken(Token::brandText);
    row->addWidget(label);
    setFixedHeight(18);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(label->title());
}

// A widget paints before its children, so the tint lies under the label. The color is looked up at
// each paint and not kept.
void SpottedBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_theme.styles().colors[Token::brandSoft]);
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

// `owns` is tested first: the register's owner gets the picker for an unassigned risk too, as that
// is where one gets assigned.
RiskOwner::RiskOwner(const Context &context, const Risk &risk, bool owns, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // No owner and an empty owner are treated alike from here on.
    const QString owner = risk.owner.value_or(QString());
    if (owns) {
        row->addWidget(new OwnerPicker(context, risk));
    } else if (!owner.isEmpty()) {
        row->setContentsMargins(0, 2, 0, 2);
        row->addWidget(new OwnerFace(context, owner, 20), 0, Qt::AlignVCenter);
        auto *name = new Text(context.theme, context.theme.area<HomeStyles>().note, Token::ink, owner);
        name->setObjectName(QStringLiteral("owner"));
        row->addWidget(name, 0, Qt::AlignVCenter);
    } else {
        auto *nobody = new Text(context.theme, context.theme.area<HomeStyles>().note, Token::stAmber, tr("Unassigned"));
        nobody->setObjectName(QStringLiteral("owner"));
        row->addWidget(nobody);
    }
    // Takes the spare width, so the owner stays at the left of a wide cell or entry.
    row->addStretch(1);
}

// The first refresh() is made here, at the end: while a base class constructor runs, a virtual
// call such as build() does not reach this class.
RiskRegister::RiskRegister(const Context &context, QWidget *parent)
    : Block(context, Follows::risks, parent)
{
    // The project manager's first name in the hint comes from the account's people, not from the
    // project.
    connect(&context.account, &Account::peopleChanged, this, &RiskRegister::schedule);
    // Of the files, the register shows only the names of the risks' stories.
    connect(&context.model, &ProjectModel::filesChanged, this, [this](const RowChanges &changes) {
        // Compares with the ids of the last build: with risks on stories A and B, a change of C
        // alone rebuilds nothing.
        const auto names = [this](const QStringList &ids) {
            return std::any_of(ids.cbegin(), ids.cend(), [this](const QString &id) { return m_storyIds.contains(id); });
        };
        // Inserted files count because marks() leaves out the link of a story whose file is not
        // there yet; removed ones because their link has to go. A reset rebuilds whatever ids it
        // carries.
        if (changes.reset || names(changes.inserted) || names(changes.updated) || names(changes.removed))
            schedule();
    });
    refresh();
}

WidthSwitch *RiskRegister::layouts() const
{
    // Searching by type is enough, as build() makes a single switch, and only when there are
    // risks.
    return content() ? content()->findChild<WidthSwitch *>() : nullptr;
}

// The label has no parent until the caller adds it to a layout.
Text *RiskRegister::wrapped(const QString &text, const QFont &font, Token token)
{
    auto *label = new Text(m_context.theme, font, token, text);
    label->setWrapping();
    return label;
}

// Makes new widgets on each call and hands them over without a parent. The table and the list each
// need their own, since a widget can sit in one place only.
QList<QWidget *> RiskRegister::marks(const Risk &risk)
{
    QList<QWidget *> marks;
    if (risk.source == QLatin1String("ai"))
        marks.append(new SpottedBadge(m_context.theme));
    if (risk.storyId) {
        const auto file = m_context.model.files().constFind(*risk.storyId);
        if (file != m_context.model.files().cend()) {
            // The key of the story ("ABC-12" of ABC-12-sign-in.md) as a link.
            auto *key = new LinkButton(m_context.theme.area<HomeStyles>().storyKey, Homes::storyKeyText(file->name));
            // The id is copied into the handler, because `risk` is only a reference for the length
            // of this call.
            connect(key, &QAbstractButton::clicked, this, [nav = m_context.nav, id = *risk.storyId] { nav.open(id); });
            marks.append(key);
        }
    }
    return marks;
}

// RiskOwner makes a picker only when `owns` is set, so finding one also tells whether there are
// outcomes to follow.
RiskOwner *RiskRegister::owner(const Risk &risk, bool owns)
{
    auto *owner = new RiskOwner(m_context, risk, owns);
    if (auto *picker = owner->findChild<OwnerPicker *>()) {
        picker->reportOutcomes(this, [this](const std::optional<QString> &failure) {
            // Success arrives as no failure and compares equal to an empty m_failure. So a success
            // after a success, or the same failure twice, rebuilds nothing, while a success after
            // a failure clears the text and rebuilds.
            if (m_failure == failure.value_or(QString()))
                return;
            m_failure = failure.value_or(QString());
            schedule();
        });
    }
    return owner;
}

// Used both for the real row and for measuring in widest(), so a change of the cell reaches the
// column width too.
QWidget *RiskRegister::severityCell(const Risk &risk)
{
    auto *severity = new QWidget;
    auto *severityBox = new QVBoxLayout(severity);
    severityBox->setContentsMargins(0, 10, 0, 10);
    severityBox->addWidget(new SeverityBadge(m_context.theme, risk.severity));
    return severity;
}

RiskOwner *RiskRegister::ownerCell(const Risk &risk, bool owns)
{
    RiskOwner *cell = owner(risk, owns);
    // These margins of the widget add to those RiskOwner gives its layout: a read-only face gets 8
    // + 2 = 10 above it, the same as the severity and review cells.
    cell->setContentsMargins(0, 8, 0, 8);
    return cell;
}

Text *RiskRegister::reviewCell(const Risk &risk)
{
    // widest() uses the same dash as its key for a risk without a review; change the two together.
    auto *review = new Text(m_context.theme, m_context.theme.area<HomeStyles>().note, Token::muted,
                            risk.review.value_or(QStringLiteral("\u2014")));
    review->setObjectName(QStringLiteral("review"));
    review->setContentsMargins(0, 10, 0, 10);
    return review;
}

// Each row is a grid of its own and is built late, so the rows cannot agree on widths among
// themselves: the widths have to be known before the first row. Each starts from its header and
// only grows: a header of 40 with cells of 64 and 90 gives 90. Header 1, the risk column, is left
// out because it stretches.
RiskRegister::Columns RiskRegister::widest(const QList<Risk> &risks, bool owns, const QList<QWidget *> &headers)
{
    Columns columns{headers[0]->sizeHint().width(), headers[2]->sizeHint().width(), headers[3]->sizeHint().width()};
    // Risks that show the same severity, owner or review have cells as wide: one of each is measured.
    QSet<QString> severities;
    QSet<QString> owners;
    QSet<QString> reviews;
    // The measured cells never get a parent, so they must be deleted here.
    const auto widen = [](int &width, QWidget *cell) {
        width = std::max(width, cell->sizeHint().width());
        delete cell;
    };
    for (const Risk &risk : risks) {
        if (!severities.contains(risk.severity)) {
            severities.insert(risk.severity);
            widen(columns.severity, severityCell(risk));
        }
        // Risks without an owner share the empty key, so their cell is measured once as well.
        if (const QString name = risk.owner.value_or(QString()); !owners.contains(name)) {
            owners.insert(name);
            widen(columns.owner, ownerCell(risk, owns));
        }
        if (const QString review = risk.review.value_or(QStringLiteral("\u2014")); !reviews.contains(review)) {
            reviews.insert(review);
            widen(columns.review, reviewCell(risk));
        }
    }
    return columns;
}

// Header and rows line up only because they all get the same minimum widths, gaps and stretch from
// here. With a host 700 wide and columns of 80, 120 and 60, the three gaps take 36 and the risk
// column gets 700 - 260 - 36 = 404.
QGridLayout *RiskRegister::tableGrid(QWidget *host, const Columns &columns)
{
    auto *grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    grid->setColumnMinimumWidth(0, columns.severity);
    grid->setColumnStretch(1, 1);
    grid->setColumnMinimumWidth(2, columns.owner);
    grid->setColumnMinimumWidth(3, columns.review);
    return grid;
}

QWidget *RiskRegister::tableRow(const Risk &risk, bool owns, const Columns &columns)
{
    auto *row = new QWidget;
    QGridLayout *grid = tableGrid(row, columns);
    // Aligned to the top, so that the badge stays beside the first line when the risk's text
    // wraps.
    grid->addWidget(severityCell(risk), 0, 0, Qt::AlignTop | Qt::AlignLeft);

    auto *riskCell = new QWidget;
    auto *riskColumn = new QVBoxLayout(riskCell);
    riskColumn->setContentsMargins(0, 10, 0, 10);
    riskColumn->setSpacing(2);
    auto *titleLine = new QWidget;
    auto *flow = new FlexFlow(6, 6, titleLine);
    flow->addWidget(wrapped(risk.title, m_context.theme.area<HomeStyles>().body, Token::ink));
    for (QWidget *mark : marks(risk))
        flow->addWidget(mark);
    riskColumn->addWidget(titleLine);
    riskColumn->addWidget(
        wrapped(risk.mitigation.value_or(tr("No mitigation yet")), m_context.theme.area<HomeStyles>().meta, Token::muted));
    // Without a horizontal alignment the cell fills its column, which gives the wrapped texts the
    // full width to break in.
    grid->addWidget(riskCell, 0, 1, Qt::AlignTop);

    grid->addWidget(ownerCell(risk, owns), 0, 2, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(reviewCell(risk), 0, 3, Qt::AlignTop | Qt::AlignLeft);
    return row;
}

void RiskRegister::table(QWidget *host, const QList<Risk> &risks, bool owns)
{
    Theme &theme = m_context.theme;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget *> headers;
    // The order matters: widest() reads the headers by position, and the loop below uses the
    // position as the column.
    for (const QString &title : {tr("Severity"), tr("Risk"), tr("Owner"), tr("Review")}) {
        auto *header = new Text(theme, theme.area<HomeStyles>().caption, Token::muted, title);
        header->setContentsMargins(0, 6, 0, 6);
        headers.append(header);
    }
    // Needs the headers made, as their hints are the starting widths, and has to come before any
    // grid.
    const Columns columns = widest(risks, owns, headers);
    auto *head = new QWidget;
    QGridLayout *grid = tableGrid(head, columns);
    for (int at = 0; at < headers.size(); ++at)
        grid->addWidget(headers[at], 0, at);
    column->addWidget(head);
    column->addWidget(inThemeColor(new Rule({}), theme, Token::line));
    auto *rows = new LazyColumn;
    column->addWidget(rows);
    // The list is captured by value, since rows are asked for after this method has returned. Keys
    // and risks share one order, so an index means the same risk in both.
    setDividedRows(rows, theme, keys(risks), [this, risks, owns, columns](qsizetype index) {
        return tableRow(risks.at(index), owns, columns);
    });
}

QWidget *RiskRegister::listEntry(const Risk &risk, bool owns)
{
    Theme &theme = m_context.theme;
    auto *entry = new QWidget;
    auto *body = new QVBoxLayout(entry);
    body->setContentsMargins(0, 10, 0, 10);
    body->setSpacing(6);
    auto *badges = new QWidget;
    auto *flow = new FlexFlow(6, 6, badges);
    flow->addWidget(new SeverityBadge(theme, risk.severity));
    for (QWidget *mark : marks(risk))
        flow->addWidget(mark);
    // An entry leaves out a missing review, where the table needs a dash to fill its column.
    if (risk.review) {
        auto *review = new Text(theme, theme.area<HomeStyles>().note, Token::muted, tr("Review %1").arg(*risk.review));
        review->setObjectName(QStringLiteral("review"));
        flow->addWidget(review);
        flow->flexPushed(review);
    }
    body->addWidget(badges);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(wrapped(risk.title, m_context.theme.area<HomeStyles>().body, Token::ink));
    texts->addWidget(wrapped(risk.mitigation.value_or(tr("No mitigation yet")), m_context.theme.area<HomeStyles>().meta, Token::muted));
    body->addLayout(texts);
    RiskOwner *cell = owner(risk, owns);
    // The picker's face lines up with the texts above when it shows an owner.
    if (owns && !risk.owner.value_or(QString()).isEmpty())
        cell->setContentsMargins(-6, 0, 0, 0);
    body->addWidget(cell);
    return entry;
}

// Needs no measuring like table(): an entry stacks its parts, so nothing has to line up between
// entries.
void RiskRegister::list(QWidget *host, const QList<Risk> &risks, bool owns)
{
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    auto *rows = new LazyColumn;
    column->addWidget(rows);
    setDividedRows(rows, m_context.theme, keys(risks), [this, risks, owns](qsizetype index) { return listEntry(risks.at(index), owns); });
}

QStringList RiskRegister::keys(const QList<Risk> &risks)
{
    // The rows are made afresh with the register: a risk's id tells them apart.
    QStringList keys;
    for (const Risk &risk : risks)
        keys.append(risk.id);
    return keys;
}

QWidget *RiskRegister::build()
{
    const ProjectModel &model = m_context.model;
    Theme &theme = m_context.theme;
    const Project &project = model.project();
    // Empty when the viewer is not a member of the project, who then only reads the owners.
    const std::optional<Member> me = project.member(model.meId());
    const bool owns = me && me->roles.contains(Role::pm);
    std::optional<QString> hint;
    if (owns) {
        hint = tr("you own this register");
    } else {
        for (const Member &member : project.members) {
            if (!member.roles.contains(Role::pm))
                continue;
            // Held in a local, so that the iterator stays valid while the person is read.
            const QHash<QString, Person> people = m_context.account.people();
            if (const auto person = people.constFind(member.personId); person != people.cend())
                hint = tr("owned by %1 (PM)").arg(person->first());
            // Only the first member with the role is looked up; if the account has no such person,
            // the panel goes without a hint.
            break;
        }
    }
    const QList<Risk> risks = model.risks();
    // Emptied first, so that stories of risks that are gone no longer cause rebuilds.
    m_storyIds.clear();
    for (const Risk &risk : risks) {
        if (risk.storyId)
            m_storyIds.insert(*risk.storyId);
    }
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Made inside this panel, so that the rows' columns find the home's scroll area around
    // them and build only the rows near the view, of the form shown.
    auto *panel = new Panel(theme, tr("Risk register"), hint, nullptr, content, this);
    if (risks.isEmpty()) {
        column->addWidget(new EmptyNote(theme, tr("No risks logged yet. Tell Vantoly in the chat about one, or ask it what could go wrong.")));
    } else {
        auto *layouts = new WidthSwitch(new QWidget, new QWidget, 620);
        column->addWidget(layouts);
        table(layouts->wide(), risks, owns);
        list(layouts->narrow(), risks, owns);
    }
    // Outside the branches above, so the failure also shows when no risks are left.
    if (!m_failure.isEmpty()) {
        Text *failure = wrapped(m_failure, m_context.theme.area<HomeStyles>().failure, Token::stRed);
        failure->setObjectName(QStringLiteral("failure"));
        column->addWidget(failure);
    }
    return panel;
}

} // namespace Homes::Delivery
