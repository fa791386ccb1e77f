/*
 * Shows where the architecture document stands: its version line, what a draft adds, and the
 * headings and decision records of its text. A refresh compares the new state and path with those
 * last shown and, when either differs, throws the whole panel away and builds another through
 * content(), which also sets the pointers that the accessors read. The split setting is kept apart
 * from the panel, so it survives each rebuild and can be set while nothing shows.
 */
#include "views/homes/tech_lead/architecture.h"

#include "core/homes/design_rules.h"
#include "core/project/project_model.h"
#include "core/project/tree.h"
#include "views/controls/link_button.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/proportional_columns.h"
#include "views/project/project_refresh.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QPainter>

#include <limits>

namespace Homes::TechLead {

using Color::Token;

namespace {

//! The box of what a draft adds: amber at 6% behind, its outline at 35%.
class ChangeBox : public QWidget
{
public:
    explicit ChangeBox(Theme &theme) : m_theme(theme)
    {
        connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Fill and outline start as the same color, read at each paint so that a theme change
        // shows, and differ only in their alpha.
        QColor fill = m_theme.styles().colors[Token::stAmber];
        QColor outline = fill;
        fill.setAlphaF(0.06);
        outline.setAlphaF(0.35);
        painter.setPen(QPen(outline, 1));
        painter.setBrush(fill);
        // The inset of 0.5 puts the 1 wide outline on whole pixels inside the widget: at a width
        // of 100 its path runs from 0.5 to 99.5 and it covers 0 to 1 and 99 to 100.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    Theme &m_theme;
};

} // namespace

Architecture::Architecture(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_refresh = new ProjectRefresh(context.model, {ProjectChanges::Kind::Files | ProjectChanges::Kind::Versions},
                                   [this](const FileChanges &) { refresh(); }, this);
    refresh();
}

void Architecture::setSplit(bool split)
{
    // Stored even without lists, because content() reads it when it next builds them.
    m_split = split;
    // The value is the width from which the lists stand side by side: 0 is met at any width,
    // infinity at none.
    if (m_lists)
        m_lists->setFrom(split ? 0 : std::numeric_limits<qreal>::infinity());
}

QStringList Architecture::versionLine() const
{
    QStringList texts;
    // The marker's entry is null without a draft and becomes an empty string, which keeps the note
    // at index 2. While nothing shows, the result is an empty list.
    for (const Text *text : m_versionLine)
        texts.append(text ? text->text() : QString());
    return texts;
}

void Architecture::refresh()
{
    const std::optional<Homes::ArchitectureState> state = Homes::architecture(m_context.model);
    const QString hint = state ? Tree::path(m_context.model.files(), state->document.id).join(u'/') : QString();
    // The path is compared on its own because it comes from the file tree, not from the state.
    // Requiring m_panel makes the first call build.
    if (m_panel && state && m_state && *state == *m_state && hint == m_hint)
        return;
    m_state = state;
    m_hint = hint;
    // Deleting the panel deletes the lists and texts inside it, so the pointers to them are reset
    // before the early return below can leave them dangling.
    delete m_panel;
    m_panel = nullptr;
    m_lists = nullptr;
    m_versionLine.clear();
    setVisible(bool(state));
    if (!state)
        return;
    auto *link = new LinkButton(m_context.theme.area<HomeStyles>().link, tr("Open"));
    const HomeNav nav = m_context.nav;
    // The lambda holds its own copies of the navigation and the document id, so a click does not
    // depend on m_state.
    connect(link, &QAbstractButton::clicked, this, [nav, id = state->document.id] { nav.open(id); });
    // content() fills m_lists and m_versionLine as it builds, so it has to run after the reset
    // above.
    m_panel = new Panel(m_context.theme, tr("Architecture"), hint, link, content(*state));
    layout()->addWidget(m_panel);
}

QWidget *Architecture::content(const Homes::ArchitectureState &state)
{
    Theme &theme = m_context.theme;
    auto *body = new QWidget;
    auto *stack = new QVBoxLayout(body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    // The version line, its texts on one first baseline.
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    const QFont baseFont = theme.area<HomeStyles>().versionFigure;
    const int baseline = QFontMetrics(baseFont).ascent();
    const auto onBaseline = [baseline](Text *text) {
        // The top margin makes up the difference in ascent: with 20 for the figure and 11 for the
        // text, it is 9. A font taller than the figure's would give a negative margin, so the
        // value stops at 0.
        text->setContentsMargins(0, std::max(0, baseline - text->fontMetrics().ascent()), 0, 0);
        return text;
    };
    auto *base = new Text(theme, baseFont, Token::ink, QStringLiteral("v%1").arg(state.base.v));
    line->addWidget(base, 0, Qt::AlignTop);
    Text *marker = nullptr;
    if (state.draft) {
        marker = onBaseline(
            new Text(theme, theme.area<HomeStyles>().version, Token::stAmber, tr("\u2192 v%1 draft").arg(state.draft->v)));
        line->addWidget(marker, 0, Qt::AlignTop);
    }
    line->addStretch(1);
    // With a draft the right side carries the draft's note; otherwise it says when the base was
    // approved, worded relative to today.
    const QString right = state.draft ? state.draft->note : tr("Approved %1").arg(Homes::tlDay(state.base.date, Days::iso(m_context.now())));
    auto *note = onBaseline(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, right));
    note->setWrapping();
    note->setAlignment(Qt::AlignRight | Qt::AlignTop);
    line->addWidget(note, 0, Qt::AlignTop);
    stack->addLayout(line);
    // versionLine() relies on this order and on the null marker keeping its place.
    m_versionLine = {base, marker, note};

    // changeBox() reads state.draft without a check, so the draft is tested here; a draft that
    // adds nothing gets no box.
    if (state.draft && !state.added.isEmpty()) {
        stack->addSpacing(12);
        stack->addWidget(changeBox(state));
    }

    stack->addSpacing(12);
    auto *lists = new QWidget;
    m_lists = new ProportionalColumns({1, 1}, 16, m_split ? 0 : std::numeric_limits<qreal>::infinity(), false, lists);
    // The rows have no parent while they are collected; column() puts them into a layout, which
    // gives them one.
    QList<QWidget *> headings;
    for (const QString &heading : Homes::designHeadings(state.text)) {
        auto *text = new Text(theme, theme.area<HomeStyles>().body, Token::text2, heading);
        text->setWrapping();
        headings.append(text);
    }
    m_lists->addWidget(column(tr("Sections"), headings));
    QList<QWidget *> records;
    for (const QString &adr : Homes::adrs(state.text)) {
        const Homes::AdrLine parts = Homes::adrLine(adr);
        // The identifier in muted monospace, a space, then the title; both on one baseline.
        auto *row = new QWidget;
        auto *pieces = new QHBoxLayout(row);
        pieces->setContentsMargins(0, 0, 0, 0);
        pieces->setSpacing(0);
        const QFont titleFont = theme.area<HomeStyles>().body;
        // The space is part of the identifier's text because the row has no spacing, so the gap
        // follows the monospace font.
        auto *id = new Text(theme, theme.area<HomeStyles>().key, Token::muted, parts.id + QLatin1Char(' '));
        id->setContentsMargins(0, std::max(0, QFontMetrics(titleFont).ascent() - id->fontMetrics().ascent()), 0, 0);
        pieces->addWidget(id, 0, Qt::AlignTop);
        auto *title = new Text(theme, titleFont, Token::text2, parts.title);
        title->setWrapping();
        pieces->addWidget(title, 1, Qt::AlignTop);
        records.append(row);
    }
    m_lists->addWidget(column(tr("Architecture decisions"), records));
    stack->addWidget(lists);
    stack->addStretch(1);
    return body;
}

QWidget *Architecture::changeBox(const Homes::ArchitectureState &state)
{
    Theme &theme = m_context.theme;
    auto *box = new ChangeBox(theme);
    auto *lines = new QVBoxLayout(box);
    lines->setContentsMargins(12, 10, 12, 10);
    lines->setSpacing(4);
    // Needs a draft in the state, which content() ensures before calling.
    lines->addWidget(new Text(theme, theme.area<HomeStyles>().metaStrong, Token::stAmber, tr("What v%1 adds").arg(state.draft->v)));
    for (const QString &bullet : state.added) {
        auto *text = new Text(theme, theme.area<HomeStyles>().note, Token::text2, QStringLiteral("+ ") + bullet);
        text->setWrapping();
        lines->addWidget(text);
    }
    return box;
}

QWidget *Architecture::column(const QString &title, const QList<QWidget *> &rows)
{
    auto *column = new QWidget;
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);
    // The caption is added whatever the rows are, so an empty list still shows its title.
    stack->addWidget(new Text(m_context.theme, m_context.theme.area<HomeStyles>().caption, Token::muted, title));
    auto *items = new QVBoxLayout;
    items->setSpacing(2);
    for (QWidget *row : rows)
        items->addWidget(row);
    // Adding the inner layout to one that already has a widget makes the rows children of that
    // column, and they are deleted with it.
    stack->addLayout(items);
    return column;
}

} // namespace Homes::TechLead
