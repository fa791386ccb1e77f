/*
 * Works out what the stories of a release still lack and shows it in a box with a button that
 * starts a chat about shaping it. missing() names the gaps of one story, readiness() counts them
 * over the release, and readinessLine() puts the figures into a sentence for strip(). When no
 * later release exists but the current one is at least half done, shapingBox() stands in its
 * place. setReleases() replaces the whole content and sets m_dashed, by which paintEvent() chooses
 * the frame.
 */
#include "views/homes/delivery/next_up.h"

#include "core/homes/documents.h"
#include "core/planning/stories.h"
#include "core/project/project_model.h"
#include "core/text/days.h"
#include "views/controls/push_button.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/flex_flow.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Homes::Delivery {

using Color::Token;

namespace {

//! The readiness bar: a track and a violet share of it.
class ReadinessBar : public QWidget
{
public:
    // Keeps the percent as given; paintEvent() limits it. The theme is held by reference and has
    // to outlive the bar.
    ReadinessBar(Theme &theme, qint64 pct)
        : m_theme(theme)
        , m_pct(pct)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::active]);
        painter.drawRoundedRect(QRectF(rect()), 3, 3);
        // Limited to 0 to 100 so the share never leaves the track: 35 percent of a width of 200
        // fills 70. At 0 only the track is drawn.
        const qreal fill = width() * qBound(qint64(0), m_pct, qint64(100)) / 100.0;
        if (fill <= 0)
            return;
        painter.setBrush(colors[Token::stViolet]);
        painter.drawRoundedRect(QRectF(0, 0, fill, height()), 3, 3);
    }

private:
    Theme &m_theme;
    qint64 m_pct;
};

// The words from missing() serve as keys for counting and are translated only here, each as a
// literal so that the translation tools find it. A word not listed, such as "an answer", becomes
// "answer".
QString needLabel(const QString &word)
{
    if (word == QLatin1String("estimate"))
        return NextUp::tr("estimate");
    if (word == QLatin1String("criteria"))
        return NextUp::tr("criteria");
    if (word == QLatin1String("approval"))
        return NextUp::tr("approval");
    return NextUp::tr("answer");
}

//! "Shape it with Vantoly", with the sparkles before it.
PushButton *shapeButton(const PushButtonStyle &style)
{
    auto *button = new PushButton(style, NextUp::tr("Shape it with Vantoly"));
    button->setSymbol(QStringLiteral("sparkles"));
    return button;
}

} // namespace

// An empty list means the story is ready. A blocked markdown story with 0 points, no criteria and
// only drafts gets all four words, in the order they are tested.
QStringList missing(const ProjectModel &model, const StoryRow &story)
{
    const QString &status = story.meta.status;
    // Work that has begun or ended is not asked for anything more, even when it has no points.
    if (status == QLatin1String("done") || status == QLatin1String("in_progress") || status == QLatin1String("in_review"))
        return {};
    QStringList words;
    if (story.meta.points == 0)
        words.append(QStringLiteral("estimate"));
    const auto file = model.files().constFind(story.id);
    // A story without a file, or with one of another kind, is not asked for criteria or approval.
    if (file != model.files().cend() && file->kind == QLatin1String("markdown")) {
        const std::optional<Version> current = Homes::current(model, story.id);
        // Without a current version the check is given an empty text.
        if (!Stories::hasCriteria(current ? current->content : QString()))
            words.append(QStringLiteral("criteria"));
        if (!file->source) {
            const QList<Version> versions = model.versions().value(story.id);
            // all_of is true for an empty list, so a story without versions lacks approval too.
            // One version that is not a draft is enough to meet it.
            if (std::all_of(versions.cbegin(), versions.cend(), [](const Version &version) { return version.isDraft(); }))
                words.append(QStringLiteral("approval"));
        }
    }
    if (status == QLatin1String("blocked"))
        words.append(QStringLiteral("an answer"));
    return words;
}

// A story counts once in `ready` but once for each word it lacks. Of three stories, one ready, one
// without an estimate and one without estimate and criteria, `pct` is 33 and `needs` is "2
// estimate, 1 criteria".
Readiness readiness(const ProjectModel &model, const ReleaseRow &release)
{
    Readiness figures;
    figures.stories = release.stories.size();
    QStringList order;
    QHash<QString, qsizetype> counts;
    for (const StoryRow &story : release.stories) {
        const QStringList words = missing(model, story);
        if (words.isEmpty())
            ++figures.ready;
        for (const QString &word : words) {
            // A QHash has no dependable order, so the order in which words first appear is kept
            // beside it. The test has to come before the increment, which inserts the word.
            if (!counts.contains(word))
                order.append(word);
            ++counts[word];
        }
    }
    // Without stories the division would be by zero, so `pct` keeps its initial value.
    if (figures.stories > 0)
        figures.pct = qint64(std::round(100.0 * figures.ready / figures.stories));
    // The most frequent need comes first. Being stable, the sort leaves words with equal counts in
    // the order they first appeared.
    std::stable_sort(order.begin(), order.end(), [&](const QString &a, const QString &b) { return counts[a] > counts[b]; });
    QStringList pieces;
    for (const QString &word : std::as_const(order))
        pieces.append(QStringLiteral("%1 %2").arg(counts[word]).arg(needLabel(word)));
    figures.needs = pieces.join(QStringLiteral(", "));
    return figures;
}

// Joins up to three parts, as in "2 epics · 1 of 3 stories ready · still needs 2 estimate, 1
// criteria". The first is left out without epics, the last when nothing is lacking. Without
// stories an invitation is returned instead, even if there are epics.
QString readinessLine(const ReleaseRow &release, const Readiness &figures)
{
    if (figures.stories == 0)
        return NextUp::tr("Tell Vantoly what belongs in it and it drafts the epics and asks what it needs.");
    QString line;
    const qsizetype epics = release.epics.size();
    if (epics > 0)
        line = (epics == 1 ? NextUp::tr("%1 epic") : NextUp::tr("%1 epics")).arg(epics) + QStringLiteral(" \u00b7 ");
    // The singular goes by the total, not by the ready ones: "1 of 1 story ready", but "1 of 2
    // stories ready".
    line += (figures.stories == 1 ? NextUp::tr("%1 of %2 story ready") : NextUp::tr("%1 of %2 stories ready"))
                .arg(figures.ready)
                .arg(figures.stories);
    if (!figures.needs.isEmpty())
        line += NextUp::tr(" \u00b7 still needs ") + figures.needs;
    return line;
}

NextUp::NextUp(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The frame is painted here in the theme's colors, so a new appearance needs a repaint.
    connect(&context.theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// With both releases the strip shows the later one. With only the current one the box shows from
// 50 percent: at 49 the widget is hidden, as it is without a current release.
void NextUp::setReleases(const std::optional<ReleaseRow> &current, const std::optional<ReleaseRow> &later)
{
    delete m_content;
    m_content = nullptr;
    // Reset before the choice below, since shapingBox() sets it and strip() leaves it alone.
    m_dashed = false;
    if (current && later)
        m_content = strip(*later);
    else if (current && current->pct >= 50)
        m_content = shapingBox(*current);
    if (m_content)
        layout()->addWidget(m_content);
    // Hidden when there is nothing to show, so that a layout around it gives it no room.
    setVisible(m_content != nullptr);
    update();
}

QStringList NextUp::texts() const
{
    QStringList result;
    if (!m_content)
        return result;
    for (const Text *text : m_content->findChildren<Text *>())
        result.append(text->text());
    return result;
}

QWidget *NextUp::strip(const ReleaseRow &release)
{
    Theme &theme = m_context.theme;
    const Readiness figures = readiness(m_context.model, release);
    auto *host = new QWidget(this);
    host->setAccessibleName(tr("Next up: %1").arg(release.record.name));
    auto *flex = new FlexFlow(16, 8, host);
    flex->setContentsMargins(16, 12, 16, 12);

    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new Text(theme, theme.area<HomeStyles>().overline, Token::muted, tr("NEXT UP")));
    auto *name = new Text(theme, theme.area<HomeStyles>().panelTitle, Token::ink, release.record.name);
    // Lets a long release name shrink rather than force the header wider.
    name->setMinimumWidth(0);
    header->addWidget(name, 0);
    if (release.record.date)
        header->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, Days::shortLabel(release.record.date)));
    header->addStretch(1);
    // The stretch can shrink to nothing; this keeps 8 between the name or date and the figure at
    // the end.
    header->addSpacing(8);
    header->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted,
                               figures.stories == 0 ? tr("nothing in it yet") : tr("%1% ready").arg(figures.pct)));
    column->addLayout(header);
    column->addWidget(new ReadinessBar(theme, figures.pct));
    auto *line = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, readinessLine(release, figures));
    line->setWrapping();
    column->addWidget(line);
    flex->addWidget(block);
    flex->flex(block, 1, 256);

    auto *shape = shapeButton(theme.area<HomeStyles>().shapeTall);
    // Made now and copied into the connection, because `release` is a reference that need not live
    // until the click.
    const QString prompt = tr("Let's shape %1: ").arg(release.record.name);
    connect(shape, &QAbstractButton::clicked, this, [this, prompt] { m_context.nav.chat(prompt); });
    flex->addWidget(shape);
    return host;
}

QWidget *NextUp::shapingBox(const ReleaseRow &current)
{
    Theme &theme = m_context.theme;
    // Tells paintEvent() to draw the dashed frame without a fill.
    m_dashed = true;
    auto *host = new QWidget(this);
    auto *flex = new FlexFlow(12, 12, host);
    flex->setContentsMargins(16, 12, 16, 12);
    flex->addWidget(new Text(theme, theme.area<HomeStyles>().body, Token::text2,
                             tr("Nothing planned after %1 yet.").arg(current.record.name)));
    auto *shape = shapeButton(theme.area<HomeStyles>().shape);
    connect(shape, &QAbstractButton::clicked, this, [this] { m_context.nav.chat(tr("Let's shape the next release: ")); });
    flex->addWidget(shape);
    flex->flexPushed(shape);
    return host;
}

void NextUp::paintEvent(QPaintEvent *)
{
    if (!m_content)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_dashed) {
        QPen pen(colors[Token::lineStrong], 1);
        // Dash lengths count in pen widths, so with a pen of 1 this is 4 drawn and 3 left out.
        pen.setDashPattern({4, 3});
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
    } else {
        painter.setPen(QPen(colors[Token::line], 1));
        painter.setBrush(colors[Token::panel]);
    }
    painter.drawRoundedRect(shape, 12, 12);
}

} // namespace Homes::Delivery
