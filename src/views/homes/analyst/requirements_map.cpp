/*
 * Draws how the requirements of prd.md are covered by stories, as a table on wide pages and as
 * stacked blocks on narrow ones. refresh() compares the model's map with the one on screen and,
 * when they differ, throws the panel away and builds a new one; nothing inside is updated in
 * place. buildTable() and buildBlocks() show the same rows and share requirementText(),
 * coverageWord() and storyChips(). m_hasChangeRequest has to be set before they run, since it
 * decides some of their words.
 */
#include "views/homes/analyst/requirements_map.h"

#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "views/controls/plain_text.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/flow_layout.h"
#include "views/layouts/width_switch.h"
#include "views/project/project_refresh.h"
#include "views/stories/status_colors.h"
#include "views/theme/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QTextLayout>
#include <QVBoxLayout>

namespace Homes::Analyst {

using Color::Token;

namespace {

const QLatin1StringView storyScheme("vantoly-story:");

//! A widget that fills itself with a tint: the rows of draft-only requirements.
class Tinted : public QWidget
{
public:
    Tinted(Theme &theme, bool tinted) : m_theme(theme), m_tinted(tinted) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_tinted)
            QPainter(this).fillRect(rect(), Color::faded(m_theme.styles().colors[Token::stAmber], 0.05));
    }

private:
    Theme &m_theme;
    bool m_tinted;
};

QWidget *heightForWidthBox(QWidget *widget)
{
    // sizePolicy() returns a copy, so the changed policy has to be set again. The flag says that
    // the height depends on the width, as it does with wrapped text and chips inside.
    QSizePolicy policy = widget->sizePolicy();
    policy.setHeightForWidth(true);
    widget->setSizePolicy(policy);
    return widget;
}

} // namespace

RequirementText::RequirementText(Theme &theme, const QString &text, const std::optional<QString> &mark, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_text(text)
    , m_mark(mark ? QStringLiteral("  ") + *mark : QString())
{
    setFont(theme.area<HomeStyles>().body);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(shownText());
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QString RequirementText::shownText() const
{
    return m_text + m_mark;
}

namespace {

//! The text and its mark laid out in lines of `width`; returns the height used.
qreal layOut(QTextLayout &layout, qreal width)
{
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

// Sets up the layout for both measuring and painting, so that the wrapping painted is the one the
// height was reckoned with. Measuring passes false for the underline, as it doesn't change where
// lines break.
void prepare(QTextLayout &layout, const QString &text, const QString &mark, const QFont &font, const QFont &markFont,
             const Tokens &colors, bool underline)
{
    layout.setText(text + mark);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QTextCharFormat main;
    main.setForeground(colors[Token::ink]);
    if (underline) {
        main.setFontUnderline(true);
        main.setUnderlineColor(colors[Token::lineStrong]);
    }
    QTextCharFormat marked;
    marked.setFont(markFont);
    marked.setForeground(colors[Token::stAmber]);
    // The ranges split the joined string at the end of the text: with 11 characters of text and a
    // mark of 7, the first covers 0 to 10 and the second starts at 11.
    QList<QTextLayout::FormatRange> formats{{0, int(text.size()), main}};
    if (!mark.isEmpty())
        formats.append({int(text.size()), int(mark.size()), marked});
    layout.setFormats(formats);
}

} // namespace

bool RequirementText::hasHeightForWidth() const
{
    return true;
}

int RequirementText::heightForWidth(int width) const
{
    QTextLayout layout;
    prepare(layout, m_text, m_mark, font(), m_theme.area<HomeStyles>().caption, m_theme.styles().colors, false);
    // A width of 0 or less is measured as 1. The height is rounded up so the last line isn't cut,
    // 47.2 giving 48, and is at least one line of the font.
    return qMax(qCeil(layOut(layout, qMax(1, width))), fontMetrics().height());
}

QSize RequirementText::sizeHint() const
{
    // The mark is measured in its own font, the one prepare() gives it. The 2 spare pixels keep
    // rounding in these whole-pixel widths from wrapping the last word.
    const int oneLine = fontMetrics().horizontalAdvance(m_text)
        + QFontMetrics(m_theme.area<HomeStyles>().caption).horizontalAdvance(m_mark) + 2;
    return {oneLine, heightForWidth(oneLine)};
}

QSize RequirementText::minimumSizeHint() const
{
    return {40, fontMetrics().height()};
}

void RequirementText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QTextLayout layout;
    prepare(layout, m_text, m_mark, font(), m_theme.area<HomeStyles>().caption, m_theme.styles().colors, isHovered());
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

StoryChip::StoryChip(Theme &theme, const StoryRow &story, QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_status(story.meta.status)
{
    setText(story.meta.key);
    setFont(theme.area<HomeStyles>().key);
    setToolTip(plainToolTip(story.title));
    setAccessibleName(story.meta.key);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize StoryChip::sizeHint() const
{
    // Padding 6, dot 6, gap 4, the key, padding 6: a key 34 wide makes a chip 56 wide. The first
    // three give the 16 at which paintEvent() starts the key.
    return {6 + 6 + 4 + fontMetrics().horizontalAdvance(text()) + 6, 20};
}

void StoryChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    painter.setPen(QPen(colors[Token::line], 1));
    painter.setBrush(isHovered() ? colors[Token::hover] : QColor(Qt::transparent));
    // Half a pixel inwards puts the 1-wide outline on whole pixels; on the bare edge half of it
    // would fall outside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors[statusColor(m_status)]);
    painter.drawEllipse(QRectF(6, (height() - 6) / 2.0, 6, 6));
    painter.setPen(colors[Token::ink]);
    painter.drawText(QRect(16, 0, width() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

RequirementsMapView::RequirementsMapView(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_refresh = new ProjectRefresh(context.model, {planKinds}, [this](const FileChanges &) { refresh(); }, this);
    // The links carry their colour in the text.
    connect(&context.theme, &Theme::appearanceChanged, this, [this] {
        // The map holds no colours, so it would compare equal; forgetting it makes refresh() build
        // again.
        m_shown.reset();
        refresh();
    });
    refresh();
}

bool RequirementsMapView::showsTable() const
{
    return m_switch && m_switch->showsWide();
}

void RequirementsMapView::refresh()
{
    m_refresh->drop();
    std::optional<RequirementsMap> map = requirementsMap(m_context.model);
    const bool hasChangeRequest = Homes::hasChangeRequest(m_context.model);
    // The change request is compared on its own because it alters the words without being part of
    // the map. With neither a map nor a panel the next test returns as well, as there is nothing
    // to remove or build.
    if (map == m_shown && m_panel && hasChangeRequest == m_hasChangeRequest)
        return;
    if (!map && !m_panel)
        return;
    m_shown = map;
    m_hasChangeRequest = hasChangeRequest;
    // The switch and the untraced label sit inside the panel and go with it, so their pointers are
    // cleared before anything can follow them.
    delete m_panel;
    m_panel = nullptr;
    m_switch = nullptr;
    m_untraced = nullptr;
    if (!map) {
        updateGeometry();
        return;
    }

    Theme &theme = m_context.theme;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    if (map->rows.isEmpty()) {
        column->addWidget(new EmptyNote(theme, tr("No requirements yet. Each FR line in prd.md shows up here, with the "
                                                  "stories that implement it.")));
    } else {
        m_switch = new WidthSwitch(buildTable(*map), buildBlocks(*map), tableWidth);
        column->addWidget(m_switch);
    }
    // Stands outside the choice above, so untraced stories are listed even when no requirement
    // exists yet.
    if (!map->untraced.isEmpty()) {
        m_untraced = buildUntraced(map->untraced);
        column->addWidget(m_untraced);
    }
    // With version 2 approved and a draft 3 that adds 4, the hint reads "prd.md v2 · v3 draft adds
    // 4".
    QString hint = tr("prd.md v%1").arg(map->approvedV);
    if (map->draftV)
        hint += tr(" \u00b7 v%1 draft adds %2").arg(*map->draftV).arg(map->draftAdds);
    m_panel = new Panel(theme, tr("Requirements map"), hint, nullptr, content);
    m_column->addWidget(m_panel);
}

RequirementText *RequirementsMapView::requirementText(const BaRequirement &requirement)
{
    std::optional<QString> mark;
    if (requirement.draft)
        mark = m_hasChangeRequest ? tr("draft \u00b7 CR-14") : tr("draft");
    // Backticks are removed from a copy, as the requirement itself is const: "Pay by `card`" shows
    // as "Pay by card".
    auto *text = new RequirementText(m_context.theme, QString(requirement.text).remove(u'`'), mark);
    connect(text, &QAbstractButton::clicked, this, [this] { m_context.nav.open(QStringLiteral("prd")); });
    return text;
}

QWidget *RequirementsMapView::coverageWord(Coverage coverage)
{
    QString word;
    Token tone = Token::muted;
    switch (coverage) {
    case Coverage::noStory:
        word = tr("no story");
        tone = Token::stAmber;
        break;
    case Coverage::notWritten:
        word = m_hasChangeRequest ? tr("after CR-14") : tr("not written yet");
        break;
    case Coverage::inSprint:
        word = tr("in sprint");
        break;
    case Coverage::done:
        word = tr("done");
        tone = Token::stGreen;
        break;
    }
    return new Text(m_context.theme, m_context.theme.area<HomeStyles>().meta, tone, word);
}

QWidget *RequirementsMapView::storyChips(const QList<StoryRow> &stories, bool inRowsOfThree)
{
    auto *cell = new QWidget;
    QLayout *layout = nullptr;
    // The grid starts a new row after three chips whatever the width, which gives buildTable() a
    // size hint to set the column by. The flow wraps at the width it gets, for the narrow blocks.
    if (inRowsOfThree) {
        auto *grid = new QGridLayout(cell);
        grid->setSpacing(4);
        grid->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        layout = grid;
    } else {
        layout = new FlowLayout(4, cell);
        heightForWidthBox(cell);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    for (qsizetype i = 0; i < stories.size(); ++i) {
        auto *chip = new StoryChip(m_context.theme, stories.at(i));
        const QString id = stories.at(i).id;
        connect(chip, &QAbstractButton::clicked, this, [this, id] { m_context.nav.open(id); });
        // Of five chips the fourth, i = 3, goes to row 1, column 0 and the fifth to row 1, column
        // 1.
        if (inRowsOfThree)
            static_cast<QGridLayout *>(layout)->addWidget(chip, int(i / 3), int(i % 3));
        else
            layout->addWidget(chip);
    }
    return cell;
}

QWidget *RequirementsMapView::buildTable(const RequirementsMap &map)
{
    Theme &theme = m_context.theme;
    auto *table = heightForWidthBox(new QWidget);
    auto *rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    QList<QWidget *> storyCells;
    // Each row is a layout of its own, so the columns line up only because the rows get the same
    // fixed widths: 56 for the id, 96 for the coverage and, further down, one width for the
    // stories. The text takes the rest: at 700 with stories 120 wide that is 700 - 56 - 12 - 120 -
    // 12 - 96 = 404.
    const auto addRow = [&](QWidget *row, QWidget *id, QWidget *text, QWidget *stories, QWidget *coverage, int pad) {
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, pad, 0, pad);
        line->setSpacing(0);
        id->setFixedWidth(56);
        line->addWidget(id, 0, Qt::AlignTop);
        line->addWidget(text, 1, Qt::AlignTop);
        line->addSpacing(12);
        line->addWidget(stories, 0, Qt::AlignTop | Qt::AlignLeft);
        line->addSpacing(12);
        coverage->setFixedWidth(96);
        line->addWidget(coverage, 0, Qt::AlignTop);
        storyCells.append(stories);
        rows->addWidget(row);
    };
    const auto head = [&](const QString &text) { return new Text(theme, theme.area<HomeStyles>().caption, Token::muted, text); };
    addRow(new QWidget, head(tr("FR")), head(tr("Requirement")), head(tr("Stories")), head(tr("Coverage")), 6);
    for (const RequirementRow &row : map.rows) {
        rows->addWidget(inThemeColor(new Rule({}), theme, Token::line));
        auto *id = new Text(theme, theme.area<HomeStyles>().keyLarge, Token::muted, row.requirement.id);
        QWidget *stories = row.linked.isEmpty() ? new Text(theme, theme.area<HomeStyles>().meta, Token::muted, QStringLiteral("\u2014"))
                                                : storyChips(row.linked, true);
        auto *text = requirementText(row.requirement);
        addRow(heightForWidthBox(new Tinted(theme, row.requirement.draft)), id, text, stories,
               coverageWord(row.coverage), 8);
    }
    // Every stories cell, the header's included, is as wide as the widest of them.
    int widest = 0;
    // Has to wait until the last row is added, as that one may hold the widest cell: hints of 48,
    // 90 and 130 make every cell 130.
    for (QWidget *cell : std::as_const(storyCells))
        widest = qMax(widest, cell->sizeHint().width());
    for (QWidget *cell : std::as_const(storyCells))
        cell->setFixedWidth(widest);
    return table;
}

QWidget *RequirementsMapView::buildBlocks(const RequirementsMap &map)
{
    Theme &theme = m_context.theme;
    auto *blocks = heightForWidthBox(new QWidget);
    auto *column = new QVBoxLayout(blocks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < map.rows.size(); ++i) {
        const RequirementRow &row = map.rows.at(i);
        if (i > 0)
            column->addWidget(inThemeColor(new Rule({}), theme, Token::line));
        auto *block = heightForWidthBox(new Tinted(theme, row.requirement.draft));
        auto *lines = new QVBoxLayout(block);
        // A draft's block is tinted, so its content is moved 8 in from the coloured edge; other
        // blocks get no side margin.
        const int inset = row.requirement.draft ? 8 : 0;
        lines->setContentsMargins(inset, 10, inset, 10);
        lines->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->addWidget(new Text(theme, theme.area<HomeStyles>().keyLarge, Token::muted, row.requirement.id));
        top->addStretch(1);
        top->addWidget(coverageWord(row.coverage));
        lines->addLayout(top);
        lines->addWidget(requirementText(row.requirement));
        // Left out when empty, so that no spacing is added for a row without chips.
        if (!row.linked.isEmpty())
            lines->addWidget(storyChips(row.linked, false));
        column->addWidget(block);
    }
    return blocks;
}

QLabel *RequirementsMapView::buildUntraced(const QList<StoryRow> &untraced)
{
    const QString linkColor = m_context.theme.styles().colors[Token::text2].name();
    const QString fixedFamily = m_context.theme.area<HomeStyles>().key.family().toHtmlEscaped();
    QStringList keys;
    // Ids and keys are escaped before they enter the HTML, so a character such as "<" shows as
    // itself. One arg() call fills all five places in a single pass, so a "%3" inside an id stays
    // as it is.
    for (const StoryRow &story : untraced) {
        keys.append(QStringLiteral("<a href=\"%1%2\" style=\"color:%3; text-decoration:none; font-family:'%4';\">%5</a>")
                        .arg(storyScheme, story.id.toHtmlEscaped(), linkColor, fixedFamily, story.meta.key.toHtmlEscaped()));
    }
    const QString text = tr("Not traced to a requirement: ").toHtmlEscaped() + keys.join(QStringLiteral(", "))
        + tr(". Usually fine for setup and billing work; worth a look for anything else.").toHtmlEscaped();
    auto *label = new QLabel(text);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // Keeps the links in the program: they arrive at linkActivated instead of being passed to the
    // system.
    label->setOpenExternalLinks(false);
    label->setFont(m_context.theme.area<HomeStyles>().note);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, m_context.theme.styles().colors[Token::muted]);
    label->setPalette(palette);
    // The id is what follows the prefix, so a link made of the prefix and "s7" opens "s7"; a link
    // without the prefix does nothing.
    connect(label, &QLabel::linkActivated, this, [this](const QString &link) {
        if (link.startsWith(storyScheme))
            m_context.nav.open(link.mid(storyScheme.size()));
    });
    return label;
}

} // namespace Homes::Analyst
