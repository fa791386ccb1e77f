/*
 * Shows the next release as a large card, or an invitation to plan one when there is none.
 * setReleases() is the way in: it throws away the old content and builds either card anew from the
 * rows it is given, while the percent ring is kept and moved from card to card. The counts come
 * from heroFigures() and the wording from the small text functions, which need no widget. The
 * outer widget paints the card's background, glow and border behind the content. Clicks go out
 * through the navigation object of the context, as a chat prompt, a story or epic to open, or a
 * view to show.
 */
#include "views/homes/delivery/release_hero.h"

#include "core/project/project_model.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/homes/delivery/board_summary.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/delivery/epics.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/flex_flow.h"
#include "views/layouts/lazy_column.h"
#include "views/stories/forecast_pill.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace Homes::Delivery {

using Color::Token;

namespace {

const QString done = QStringLiteral("done");

//! A release day in short, or the stored text when it is no day.
QString dayText(const QString &date)
{
    return Days::date(date) ? Days::shortLabel(date) : date;
}

//! The plan card's flag on a soft brand tile.
class FlagTile : public QWidget
{
public:
    // The 17 square symbol starts at 11, which leaves 11 before it and 12 after it in the 40 tile.
    explicit FlagTile(Theme &theme) : m_theme(theme) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::brandSoft]);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        Icon::symbol(QStringLiteral("flag"), colors[Token::brandText], 17).paint(&painter, QRect(11, 11, 17, 17));
    }

private:
    Theme &m_theme;
};

// Makes a plain widget with a vertical layout without margins. The layout comes back through
// `layout`, which must not be null; with a null parent the caller has to place the widget in a
// layout that takes it over.
QWidget *heroColumn(QWidget *parent, int spacing, QVBoxLayout **layout)
{
    auto *widget = new QWidget(parent);
    *layout = new QVBoxLayout(widget);
    (*layout)->setContentsMargins(0, 0, 0, 0);
    (*layout)->setSpacing(spacing);
    return widget;
}

} // namespace

// Puts the release day and its distance from `today` into words. The distance is positive for a
// day still to come: 3 gives "in 3 days", -3 gives "3 days late". A missing or empty date reads as
// rolling.
QString dueWords(const std::optional<QString> &date, const QString &today)
{
    if (!date || date->isEmpty())
        return ReleaseHero::tr("Rolling, no date");
    // Text that is no day is shown as stored; the check must come before the day count, which
    // needs a real day.
    if (!Days::date(*date))
        return *date;
    const qint64 days = Days::between(today, *date);
    QString words;
    if (days == 0)
        words = ReleaseHero::tr("today");
    else if (days == 1)
        words = ReleaseHero::tr("tomorrow");
    else if (days >= 2)
        words = ReleaseHero::tr("in %1 days").arg(days);
    else if (days == -1)
        words = ReleaseHero::tr("1 day late");
    else
        words = ReleaseHero::tr("%1 days late").arg(-days);
    return Days::shortLabel(date) + QStringLiteral(" \u00b7 ") + words;
}

// Names only the first release of the list and counts the others, so the order of `later` decides
// which one is shown. Three releases give "Then", the first name, its day if it has one, and "and
// 2 more".
QString laterLine(const QList<ReleaseRow> &later)
{
    if (later.isEmpty())
        return {};
    const ReleaseRecord &first = later.first().record;
    QString line = ReleaseHero::tr("Then ") + first.name;
    if (first.date)
        line += QStringLiteral(" \u00b7 ") + dayText(*first.date);
    if (later.size() > 1)
        line += ReleaseHero::tr(" and %1 more").arg(later.size() - 1);
    return line;
}

// Gathers in one pass over the stories what the card shows: a count per status, the finished ones
// and the lists behind the chips. Story order is kept in each list, which matters where the card
// shows just the first few.
HeroFigures heroFigures(const ReleaseRow &next, bool isLive)
{
    HeroFigures figures;
    for (const StoryRow &story : next.stories) {
        const QString &status = story.meta.status;
        // A status met for the first time starts at 0, so unknown ones are counted too.
        ++figures.statuses[status];
        // A finished story can't hold the release up, so it skips the lists below even when it has
        // no estimate.
        if (status == done) {
            ++figures.done;
            continue;
        }
        if (status == QLatin1String("blocked"))
            figures.blocked.append(story);
        else if (status == QLatin1String("in_review"))
            figures.inReview.append(story);
        // Not tied to the status tests above: a blocked story with 0 points lands in both lists
        // and so counts in two chips.
        if (story.meta.points == 0)
            figures.unestimated.append(story);
    }
    // The points come from the release's own totals, not from this loop. The test for an empty
    // release below keeps 0 of 0 stories from counting as all done.
    figures.remaining = next.points - next.donePoints;
    // Shipping needs every story done: a release of unestimated open stories has no points left but is not done.
    figures.allDone = !next.stories.isEmpty() && figures.done == next.stories.size();
    // Takes the first five that qualify, in the order given. When `isLive` is set, epics at 100
    // percent are passed over and don't use up a place: of seven with two complete, the other five
    // are shown.
    for (const EpicRow &epic : next.epics) {
        if (figures.epics.size() == 5)
            break;
        if (!isLive || epic.pct < 100)
            figures.epics.append(epic);
    }
    return figures;
}

QString unestimatedText(qsizetype count)
{
    // Whole sentences for one and for many, so that each can be translated by itself.
    return count == 1 ? ReleaseHero::tr("%1 story has no estimate").arg(count)
                      : ReleaseHero::tr("%1 stories have no estimate").arg(count);
}

PercentRing::PercentRing(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(92, 92);
    m_animation->setDuration(700);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    // m_arc is the part of the circle drawn now, from 0 to 1. The animation moves it and repaints
    // at each step, while the figure in the middle comes from m_pct.
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_arc = value.toReal();
        update();
    });
    setAccessibleName(tr("%1% done").arg(0));
    // The colours are read while painting, so a change of appearance needs no more than a repaint.
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// The figure changes at once and is shown as given; only the arc is held to a full circle. 120
// prints "120%" around a closed ring.
void PercentRing::setPct(int pct)
{
    m_pct = pct;
    setAccessibleName(tr("%1% done").arg(pct));
    const qreal target = qBound(0, pct, 100) / 100.0;
    // Stopped first so that a running animation can't write over m_arc. A new run starts from
    // where the arc stands, without a jump back.
    m_animation->stop();
    // isVisible() is also false when a parent is hidden. Nobody would see the movement then, so
    // the arc goes straight to its end.
    if (!isVisible()) {
        m_arc = target;
        update();
        return;
    }
    m_animation->setStartValue(m_arc);
    m_animation->setEndValue(target);
    m_animation->start();
}

void PercentRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    // A 76 square centred in the 92 widget, drawn in by half the pen's 7 so that the stroke's
    // outer edge keeps to it. The path itself is 69 across.
    const QRectF ring = QRectF(8, 8, 76, 76).adjusted(3.5, 3.5, -3.5, -3.5);
    painter.setPen(QPen(colors[Token::active], 7));
    painter.drawEllipse(ring);
    // At 0 the round cap would still leave a dot at the top, so no arc is drawn.
    if (m_arc > 0) {
        painter.setPen(QPen(colors[Token::brandText], 7, Qt::SolidLine, Qt::RoundCap));
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock. The arc
        // starts at the top and the minus sign turns it clockwise: 0.25 gives -1440, a quarter
        // turn.
        painter.drawArc(ring, 90 * 16, -qRound(m_arc * 360 * 16));
    }
    const QFont figureFont = m_theme.area<HomeStyles>().heroFigure;
    const QFont unitFont = m_theme.area<HomeStyles>().heroUnit;
    const QString figure = QString::number(m_pct);
    const QFontMetricsF figureMetrics(figureFont);
    const qreal figureWidth = figureMetrics.horizontalAdvance(figure);
    const qreal textWidth = figureWidth + QFontMetricsF(unitFont).horizontalAdvance(QStringLiteral("%"));
    const qreal capHeight = figureMetrics.capHeight();
    // The figure stays inside the track with 3 of air; a wide one ("100%" in a broad
    // font, or a figure past 100) is drawn smaller.
    const qreal hole = ring.width() / 2 - 3.5 - 3;
    // The free radius is 34.5 - 3.5 - 3 = 28, and the text's corner must lie within it. Text 60
    // wide with capitals 20 high reaches hypot(30, 10), about 31.6, and is scaled to about 0.89.
    // The cap of 1 keeps short figures at their normal size.
    const qreal scale = std::min<qreal>(1, hole / std::hypot(textWidth / 2, capHeight / 2));
    // With the origin at the centre, scaling shrinks the text around the middle; the positions
    // below are relative to that point.
    painter.translate(QRectF(rect()).center());
    painter.scale(scale, scale);
    const qreal x = -textWidth / 2;
    // Centred by the height of capitals, not by the font's full height, which includes room for
    // descenders that digits don't use.
    const qreal baseline = capHeight / 2;
    painter.setFont(figureFont);
    painter.setPen(colors[Token::ink]);
    painter.drawText(QPointF(x, baseline), figure);
    painter.setFont(unitFont);
    painter.setPen(colors[Token::muted]);
    painter.drawText(QPointF(x + figureWidth, baseline), QStringLiteral("%"));
}

HeroStat::HeroStat(Theme &theme, const QString &label, const QString &value, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(0);
    layout->addWidget(new Text(theme, theme.area<HomeStyles>().caption, Token::muted, label));
    layout->addWidget(new Text(theme, theme.area<HomeStyles>().statValue, Token::ink, value));
    // All three figures on the card ask for extra width alike, while the height stays that of the
    // two lines.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(label + QLatin1Char(' ') + value);
}

void HeroStat::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    painter.setPen(QPen(colors[Token::line], 1));
    painter.setBrush(Color::faded(colors[Token::bg], 0.6));
    // Half a pixel inside, so that the 1 wide border falls within the widget and isn't cut at its
    // edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// The key and the text are kept apart because they are painted in different fonts. A missing key
// is stored as an empty string, and an empty one takes no space.
Chip::Chip(Theme &theme, Color::Token tone, const std::optional<QString> &key, const QString &text,
           QWidget *parent)
    : PaintedButton(parent)
    , m_theme(theme)
    , m_tone(tone)
    , m_key(key.value_or(QString()))
{
    setText(text);
    setFont(theme.area<HomeStyles>().meta);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Joined without a space: texts that follow a key bring their own, as in " blocked".
    setAccessibleName(m_key + text);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

// 10 of padding at either side and 4 above and below, around the taller of the two fonts. The 10
// returns in paintEvent() and must match there.
QSize Chip::sizeHint() const
{
    const QFontMetrics keyMetrics(m_theme.area<HomeStyles>().keySmall);
    const int width = (m_key.isEmpty() ? 0 : keyMetrics.horizontalAdvance(m_key)) + fontMetrics().horizontalAdvance(text());
    return {20 + width, 8 + qMax(fontMetrics().height(), keyMetrics.height())};
}

QSize Chip::minimumSizeHint() const
{
    // The key and an ellipsis: the text is cut to the width the chip gets.
    const int key = m_key.isEmpty() ? 0 : QFontMetrics(m_theme.area<HomeStyles>().keySmall).horizontalAdvance(m_key);
    return {20 + key + fontMetrics().horizontalAdvance(QStringLiteral("\u2026")), sizeHint().height()};
}

void Chip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tone = m_theme.styles().colors[m_tone];
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Color::faded(tone, 0.4), 1));
    painter.setBrush(Color::faded(tone, isHovered() ? 0.14 : 0.1));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setPen(tone);
    int x = 10;
    if (!m_key.isEmpty()) {
        // The key is written first and in full; x then moves past it to where the text begins.
        painter.setFont(m_theme.area<HomeStyles>().keySmall);
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_key);
        x += QFontMetrics(painter.font()).horizontalAdvance(m_key);
    }
    painter.setFont(font());
    // What is left after the key and the right padding: a chip 120 wide with a key of 40 has x at
    // 50 and 60 for the text. The lower bound of 0 covers a chip narrower than its key.
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, qMax(width() - 10 - x, 0));
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

// The ring is made once and outlives the cards. It stays hidden until setReleases() brings a
// release.
ReleaseHero::ReleaseHero(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_ring(new PercentRing(context.theme, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_ring->hide();
    connect(&context.theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// Decides who gets the buttons that plan or ship a release. One of the three roles is enough; a
// user who isn't among the project's members gets neither button.
bool ReleaseHero::planner() const
{
    const std::optional<Member> member = m_context.model.project().member(m_context.model.meId());
    if (!member)
        return false;
    return member->roles.contains(Role::po) || member->roles.contains(Role::pm) || member->roles.contains(Role::techLead);
}

void ReleaseHero::setReleases(const std::optional<ReleaseRow> &next, const QList<ReleaseRow> &later,
                              bool isLive, const std::optional<ReleaseRow> &lastShipped)
{
    // A hero card's layout makes the ring a child of that card, so it must be taken back before
    // the card is deleted or it would be deleted with it.
    m_ring->setParent(this);
    delete m_content;
    // Kept for paintEvent(), which runs later and picks glow and border by it.
    m_release = next.has_value();
    m_content = next ? heroCard(*next, later, isLive) : planCard(isLive, lastShipped);
    layout()->addWidget(m_content);
    // Changing a widget's parent hides it in Qt, so the ring has to be shown again after it has
    // moved into the new card. Without a release it stays a hidden child of this widget.
    m_ring->setVisible(m_release);
    if (next)
        m_ring->setPct(int(next->pct));
    setAccessibleName(m_release ? tr("Next release") : QString());
    update();
}

// The card for when no release is planned. `isLive` changes the title and the prompt;
// `lastShipped` may be empty even then, and general words take the place of its name.
QWidget *ReleaseHero::planCard(bool isLive, const std::optional<ReleaseRow> &lastShipped)
{
    Theme &theme = m_context.theme;
    auto *card = new QWidget(this);
    auto *flex = new FlexFlow(16, 16, card);
    flex->setContentsMargins(20, 20, 20, 20);

    auto *lead = new QWidget;
    auto *row = new QHBoxLayout(lead);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *tile = new FlagTile(theme);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    QVBoxLayout *texts = nullptr;
    QWidget *textBlock = heroColumn(nullptr, 2, &texts);
    QString title = tr("No release planned yet");
    if (isLive)
        title = tr("Nothing planned after %1").arg(lastShipped ? lastShipped->record.name : tr("the last release"));
    auto *titleText = new Text(theme, theme.area<HomeStyles>().tileTitle, Token::ink, title);
    titleText->setWrapping();
    titleText->setObjectName(QStringLiteral("planTitle"));
    texts->addWidget(titleText);
    auto *body = new Text(theme, theme.area<HomeStyles>().body, Token::text2,
                          tr("Tell Vantoly what the next release is and what goes in it. It groups the work and "
                                 "works out when it lands."));
    body->setWrapping();
    texts->addWidget(body);
    row->addWidget(textBlock, 1);
    flex->addWidget(lead);
    flex->flex(lead, 1, 300);

    // Others see the same card without the button.
    if (planner()) {
        auto *plan = new PushButton(theme.area<HomeStyles>().plan, tr("Plan it with Vantoly"));
        plan->setSymbol(QStringLiteral("sparkles"));
        plan->setObjectName(QStringLiteral("planButton"));
        // Chosen while building and copied into the handler, so a click sends the prompt that fits
        // the card shown.
        const QString prompt = isLive ? tr("Plan the next release: ") : tr("Plan the first release: ");
        connect(plan, &QAbstractButton::clicked, this, [this, prompt] { m_context.nav.chat(prompt); });
        flex->addWidget(plan);
    }
    return card;
}

// Builds the card from top to bottom: title and ring, three figures, the status bar, the hold-ups,
// the epics and the footer. Sections with nothing to show are left out whole. The rows passed in
// are references that end with the call, so handlers that run later hold copies of what they need.
QWidget *ReleaseHero::heroCard(const ReleaseRow &next, const QList<ReleaseRow> &later, bool isLive)
{
    Theme &theme = m_context.theme;
    const HeroFigures figures = heroFigures(next, isLive);
    QVBoxLayout *stack = nullptr;
    QWidget *card = heroColumn(this, 20, &stack);
    stack->setContentsMargins(24, 24, 24, 24);

    // Head: the title block and the ring.
    auto *head = new QHBoxLayout;
    head->setSpacing(20);
    QVBoxLayout *titles = nullptr;
    QWidget *titleBlock = heroColumn(nullptr, 6, &titles);
    auto *label = new IconLabel(theme, QStringLiteral("flag"), tr("NEXT RELEASE"), 6, 10);
    label->setFont(theme.area<HomeStyles>().overline);
    label->setToken(Token::muted);
    titles->addWidget(label);
    auto *name = new Text(theme, theme.area<HomeStyles>().releaseName, Token::ink, next.record.name);
    name->setWrapping(2);
    name->setObjectName(QStringLiteral("releaseName"));
    titles->addWidget(name);
    auto *when = new Text(theme, theme.area<HomeStyles>().itemText, Token::text2, dueWords(next.record.date));
    when->setObjectName(QStringLiteral("releaseWhen"));
    titles->addWidget(when);
    titles->addSpacing(6);
    auto *forecastRow = new QWidget;
    auto *forecast = new FlexFlow(8, 8, forecastRow);
    forecast->addWidget(new ForecastPill(theme.styles().deliveryForecastPill, next.forecast));
    // Needs both: all stories done and a user who may plan. The forecast pill beside it is shown
    // in either case.
    if (figures.allDone && planner()) {
        auto *ship = new PushButton(theme.area<HomeStyles>().ship, tr("Everything\u2019s done, ship it"));
        ship->setSymbol(QStringLiteral("shippingbox"));
        ship->setObjectName(QStringLiteral("shipButton"));
        const QString prompt = tr("Ship %1").arg(next.record.name);
        connect(ship, &QAbstractButton::clicked, this, [this, prompt] { m_context.nav.chat(prompt); });
        forecast->addWidget(ship);
    }
    titles->addWidget(forecastRow);
    head->addWidget(titleBlock, 1, Qt::AlignTop);
    // Once `head` joins the card's layout, the ring belongs to the card; setReleases() undoes this
    // before the next build.
    head->addWidget(m_ring, 0, Qt::AlignTop);
    stack->addLayout(head);

    // Stats.
    auto *stats = new QHBoxLayout;
    stats->setSpacing(10);
    // The story count is taken from heroFigures(), the points from the release's totals.
    stats->addWidget(new HeroStat(theme, tr("Stories"), QStringLiteral("%1/%2").arg(figures.done).arg(next.stories.size())));
    stats->addWidget(new HeroStat(theme, tr("Points"), QStringLiteral("%1/%2").arg(next.donePoints).arg(next.points)));
    // "None" speaks of points only: open stories of 0 points leave nothing here while the story
    // figure still shows them as not done.
    stats->addWidget(new HeroStat(theme, tr("Left"),
                                  figures.remaining > 0 ? tr("%1 pts").arg(figures.remaining) : tr("None")));
    stack->addLayout(stats);

    if (!next.stories.isEmpty()) {
        // The same counts once more, in the hash type with 64-bit values that is handed to the
        // bar.
        QHash<QString, qint64> counts;
        for (auto it = figures.statuses.cbegin(); it != figures.statuses.cend(); ++it)
            counts.insert(it.key(), it.value());
        auto *bar = new StatusBar(theme, counts);
        bar->setObjectName(QStringLiteral("releaseStatuses"));
        stack->addWidget(bar);
    }

    // One list with an entry is enough for the heading, so it never stands above an empty row.
    if (!figures.blocked.isEmpty() || !figures.inReview.isEmpty() || !figures.unestimated.isEmpty()) {
        QVBoxLayout *holdUps = nullptr;
        QWidget *block = heroColumn(nullptr, 8, &holdUps);
        holdUps->addWidget(new Text(theme, theme.area<HomeStyles>().metaStrong, Token::muted, tr("Could hold it up")));
        auto *chipsHost = new QWidget;
        chipsHost->setObjectName(QStringLiteral("holdUps"));
        auto *chips = new FlexFlow(6, 6, chipsHost);
        // This helper captures by reference because it is used only within this function. The
        // click handler inside it lives as long as the chip and so takes its own copy of the id.
        const auto chip = [&](Token tone, const std::optional<QString> &key, const QString &text, const QString &id) {
            auto *button = new Chip(theme, tone, key, text);
            connect(button, &QAbstractButton::clicked, this, [this, id] { m_context.nav.open(id); });
            chips->addWidget(button);
        };
        for (const StoryRow &story : figures.blocked) {
            // The leading space parts the text from the key, which the chip paints right before
            // it. A note, if there is one, follows after a dot.
            const QString text = story.meta.note ? tr(" blocked") + QStringLiteral(" \u00b7 ") + *story.meta.note
                                                 : tr(" blocked");
            chip(Token::stRed, story.meta.key, text, story.id);
        }
        // At most three, where blocked stories are all listed: five in review give chips for the
        // first three.
        for (const StoryRow &story : figures.inReview.mid(0, 3))
            chip(Token::stViolet, story.meta.key, tr(" in review"), story.id);
        // One chip stands for the whole list, without a key, and opens its first story.
        if (!figures.unestimated.isEmpty())
            chip(Token::stAmber, std::nullopt, unestimatedText(figures.unestimated.size()), figures.unestimated.first().id);
        holdUps->addWidget(chipsHost);
        stack->addWidget(block);
    }

    if (!figures.epics.isEmpty()) {
        // Placed in the card before its rows are set, so that they are built only near the view.
        auto *list = new LazyColumn;
        list->setObjectName(QStringLiteral("releaseEpics"));
        stack->addWidget(list);
        // The row builder can run long after this function has returned, when `figures` is gone,
        // so it captures this copy.
        const QList<EpicRow> epics = figures.epics;
        // One key per epic in the same order, so that the index given to the builder fits `epics`.
        QStringList keys;
        for (const EpicRow &epic : epics)
            keys.append(epic.id);
        setDividedRows(list, theme, keys, [this, epics](qsizetype index) {
            Theme &theme = m_context.theme;
            const EpicRow &epic = epics.at(index);
            auto *key = new Text(theme, theme.area<HomeStyles>().key, Token::muted, epic.key);
            auto *title = new Text(theme, theme.area<HomeStyles>().body, Token::ink, epic.title);
            auto *line = new EpicLine(key, 56, title, new PercentBar(theme, int(epic.pct)), 112, nullptr);
            line->setContentsMargins(0, 8, 0, 8);
            auto *row = new RowButton(line);
            // With the title as the receiver, Qt drops the connection when the title is deleted,
            // so the handler can't touch a title that is gone.
            connect(row, &PaintedButton::hoverChanged, title,
                    [title](bool hover) { title->setToken(hover ? Token::brandText : Token::ink); });
            connect(row, &QAbstractButton::clicked, this, [nav = m_context.nav, id = epic.id] { nav.open(id); });
            return row;
        });
    }

    // A release without stories still gets its head, ring and figures (0/0); this line stands
    // where the status bar would otherwise help.
    if (next.stories.isEmpty()) {
        auto *empty = new Text(theme, theme.area<HomeStyles>().body, Token::muted,
                               tr("Nothing is in %1 yet. Ask Vantoly to put epics or stories in it.").arg(next.record.name));
        empty->setWrapping();
        stack->addWidget(empty);
    }

    auto *footerHost = new QWidget;
    auto *footer = new FlexFlow(16, 4, footerHost);
    // The link to the roadmap is there in any case; the line before it needs a later release to
    // name.
    if (!later.isEmpty()) {
        auto *line = new IconLabel(theme, QStringLiteral("arrow.right"), laterLine(later), 6, 11);
        line->setObjectName(QStringLiteral("laterLine"));
        line->setFont(theme.area<HomeStyles>().note);
        line->setToken(Token::muted);
        footer->addWidget(line);
    }
    auto *roadmap = new LinkButton(theme.area<HomeStyles>().link, tr("Roadmap"));
    connect(roadmap, &QAbstractButton::clicked, this, [this] { m_context.nav.show(QStringLiteral("roadmap")); });
    footer->addWidget(roadmap);
    footer->flexPushed(roadmap);
    stack->addWidget(footerHost);
    return card;
}

// Paints the surface under the content in a fixed order: panel, glow, then the border, so that the
// glow doesn't tint the line.
void ReleaseHero::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 16, 16);
    painter.fillPath(shape, colors[Token::panel]);
    if (m_release) {
        // The glow: centred 80 inside the right edge and 48 below the top, 272 in radius.
        painter.setClipPath(shape);
        // The square of 544 filled below is twice the radius of 272 around this point. Much of it
        // lies outside the card, and the clip cuts it to the rounded shape.
        const QPointF centre(width() - 80, 48);
        QRadialGradient glow(centre, 272);
        const QColor brand = colors[Token::brand];
        // Pairs of distance and opacity; the last one reaches 0 at the full radius, so the
        // square's edge doesn't show.
        const std::pair<qreal, qreal> stops[] = {{0, 0.15}, {0.3, 0.13}, {0.53, 0.075}, {0.77, 0.015}, {1, 0}};
        for (const auto &[at, opacity] : stops)
            glow.setColorAt(at, Color::faded(brand, opacity));
        painter.fillRect(QRectF(centre.x() - 272, centre.y() - 272, 544, 544), glow);
        // The clip must end before the border is drawn, or the outer half of its stroke would be
        // cut away.
        painter.setClipping(false);
    }
    painter.setPen(QPen(colors[m_release ? Token::line : Token::lineStrong], 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace Homes::Delivery
