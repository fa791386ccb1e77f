/*
 * Paints a mock-up of the workspace being set up: a card centred on a grid, showing what the user
 * has entered so far. setInputs() turns the inputs into ready texts and colours through card(),
 * stores them in m_card, then has the card widget placed and repainted. That widget keeps a
 * reference to m_card and measures and paints with the same constants and fonts, so heightFor()
 * and paintEvent() must change together. Its geometry includes a band of shadowRoom around the
 * card, which place() adds and cardGeometry() takes off.
 */
#include "views/welcome/welcome_preview.h"

#include "core/account/initials.h"
#include "core/text/texts_p.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"

#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

#include <array>

using Color::Token;

namespace {

constexpr int gridStep = 48;
constexpr int panePadding = 56;
constexpr int maxCardWidth = 480;
constexpr int shadowRoom = 48; // around the card, for its shadow
// The shadow reaches 16 + 30 / 2 = 31 below the card, which fits in the 48 of shadowRoom. A larger
// drop or blur must stay within that room, or the widget's edge cuts the shadow off.
constexpr int shadowDrop = 16;
constexpr qreal shadowBlur = 30;
constexpr qreal shadowOpacity = 0.18;
constexpr int shownInvitees = 6;
constexpr int previewChipHeight = 32;
constexpr int chipCircle = 24;
constexpr int chipSpacing = 8;
constexpr int headerPaddingX = 16;
constexpr int headerPaddingY = 12;
constexpr int tileSize = 28;
constexpr int sectionPadding = 20;
constexpr int sectionSpacing = 20;
constexpr int captionGap = 10;
constexpr int boxPadding = 16;
constexpr int pillGap = 6;
constexpr qreal cardRadius = 16;
constexpr int fadeMs = 300;

// Painted as they stand, without tr(), so they read the same in every language.
const std::array<const char *, 5> pills{{"Brief", "PRD", "UX", "Arch", "Stories"}};

// This and the two fonts below are functions so that measuring and painting share one definition;
// a size changed in just one of the two would put the text out of its box.
QFont captionFont()
{
    return Fonts::fixed(10.5, 0.8);
}

QFont boxTitleFont()
{
    return Fonts::system(13, QFont::Medium);
}

QFont pillFont()
{
    return Fonts::fixed(10);
}

//! One entry of the people section.
struct PreviewChip
{
    enum class Kind { you, team, invitee, more } kind;
    // Empty for `team`, whose circle holds an icon, and for `more`, which has no circle.
    QString circle; //!< the text in the chip's circle
    QString text;
};

int previewChipWidth(const PreviewChip &chip)
{
    const int text = QFontMetrics(Fonts::system(12)).horizontalAdvance(chip.text);
    if (chip.kind == PreviewChip::Kind::more)
        return text;
    // 4 before the circle, 24 for it, 8 between, the text, 1 to spare and 12 at the end: a text 40
    // wide gives 89. paintChip() takes the same parts off again and leaves the text 41.
    return 4 + chipCircle + chipSpacing + text + 1 + 12;
}

// Puts the chips in reading order: you, the team, the invitees, the rest as a count. "You" is
// there in each case, so the list is never empty, which the calls of last() on its places rely on.
QList<PreviewChip> chipsOf(const WelcomePreview::Card &card)
{
    QList<PreviewChip> chips{{PreviewChip::Kind::you, card.you, card.youText}};
    if (card.teamText)
        chips.append({PreviewChip::Kind::team, {}, *card.teamText});
    for (const WelcomePreview::Invitee &invitee : card.invitees)
        chips.append({PreviewChip::Kind::invitee, invitee.monogram, invitee.name});
    if (!card.more.isEmpty())
        chips.append({PreviewChip::Kind::more, {}, card.more});
    return chips;
}

//! The chips' places, left to right, wrapping like words within `width`; a chip wider
//! than a line gets the line.
QList<QRect> flow(const QList<PreviewChip> &chips, int width)
{
    QList<QRect> places;
    int x = 0;
    int y = 0;
    for (const PreviewChip &chip : chips) {
        const int w = qMin(previewChipWidth(chip), width);
        // With a width of 440, chips of 200 and 150 start at 0 and 208; one of 120 would start at
        // 366 and end at 486, so it goes to x 0, y 40. The test of x keeps the first chip of a
        // line in place, so no line is left empty.
        if (x > 0 && x + w > width) {
            x = 0;
            y += previewChipHeight + chipSpacing;
        }
        places.append(QRect(x, y, w, previewChipHeight));
        x += w + chipSpacing;
    }
    return places;
}

} // namespace

//! The card itself, painted from the preview's card; its own shadow around it.
class PreviewCard : public QWidget
{
public:
    PreviewCard(const Tokens &colors, const WelcomePreview::Card &card, QWidget *parent)
        : QWidget(parent)
        , m_colors(colors)
        , m_card(card)
    {
    }

    // Adds up from top to bottom what paintEvent() steps through, for a card of `width` without
    // its shadow. The + 1 after bottom() is there because QRect's bottom is top + height - 1: one
    // line of chips ends at 31 and is 32 high.
    int heightFor(int width) const
    {
        const int inner = width - 2 * sectionPadding;
        const QList<QRect> chips = flow(chipsOf(m_card), inner);
        return headerHeight() + 1 + sectionPadding + captionHeight() + captionGap + chips.last().bottom() + 1
            + sectionSpacing + captionHeight() + captionGap + boxHeight() + sectionPadding;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintShadow(painter);
        // From here on the coordinates start at the card's own corner; the shadow above was
        // painted in those of the widget.
        painter.translate(shadowRoom, shadowRoom);
        // Half a pixel inwards, so that the one-pixel border falls on whole pixels and stays
        // sharp.
        const QRectF frame = QRectF(0, 0, cardWidth(), cardHeight()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(m_colors[Token::lineStrong], 1));
        painter.setBrush(m_colors[Token::bg]);
        painter.drawRoundedRect(frame, cardRadius, cardRadius);

        paintHeader(painter);
        int y = headerHeight();
        // One pixel short at both ends, to leave the card's border uncovered.
        painter.fillRect(QRect(1, y, cardWidth() - 2, 1), m_colors[Token::line]);
        y += 1 + sectionPadding;
        const int inner = cardWidth() - 2 * sectionPadding;

        y = paintCaption(painter, tr("People"), y) + captionGap;
        const QList<PreviewChip> chips = chipsOf(m_card);
        // The same chips and inner width as in heightFor(), so the lines break where the height
        // was reckoned. There is one place per chip, in the same order.
        const QList<QRect> places = flow(chips, inner);
        for (qsizetype i = 0; i < chips.size(); ++i)
            paintChip(painter, chips.at(i), places.at(i).translated(sectionPadding, y));
        y += places.last().bottom() + 1 + sectionSpacing;

        y = paintCaption(painter, tr("Projects"), y) + captionGap;
        paintBox(painter, QRect(sectionPadding, y, inner, boxHeight()));
    }

private:
    // This class has no Q_OBJECT, so the inherited tr() would look its texts up under QWidget
    // instead of WelcomePreview.
    static QString tr(const char *text) { return WelcomePreview::tr(text); }

    int cardWidth() const { return QWidget::width() - 2 * shadowRoom; }
    int cardHeight() const { return height() - 2 * shadowRoom; }

    //! Black at 0.18 under the card, 16 lower, blurred over 30 by layers fading outwards.
    void paintShadow(QPainter &painter) const
    {
        constexpr int layers = 10;
        const QRectF card(shadowRoom, shadowRoom + shadowDrop, cardWidth(), cardHeight());
        painter.setPen(Qt::NoPen);
        // Ten rounded boxes, the widest first, growing 15 outwards at i = 10 and 1.5 at i = 1.
        // Their weights run from 1 to 10 and add up to 55, and 2 / (10 * 11) scales that sum to 1,
        // so the opacities together make 0.18 where all of them overlap and thin out towards the
        // edge.
        for (int i = layers; i >= 1; --i) {
            const qreal spread = shadowBlur * i / layers;
            const qreal alpha = shadowOpacity * 2.0 * (layers - i + 1) / (layers * (layers + 1));
            painter.setBrush(QColor(0, 0, 0, qRound(alpha * 255)));
            painter.drawRoundedRect(card.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                                    cardRadius + spread / 2, cardRadius + spread / 2);
        }
    }

    int headerHeight() const
    {
        const int text = qMax(QFontMetrics(Fonts::system(14, QFont::DemiBold)).height(),
                              QFontMetrics(Fonts::system(11.5)).height());
        // The taller of the tile and the text decides: with text lower than 28 the header is 2 *
        // 12 + 28 = 52.
        return 2 * headerPaddingY + qMax(tileSize, text);
    }
    static int captionHeight() { return QFontMetrics(captionFont()).height(); }
    static int pillHeight() { return QFontMetrics(pillFont()).height() + 4; }
    static int boxHeight() { return 2 * boxPadding + QFontMetrics(boxTitleFont()).height() + 8 + pillHeight(); }

    void paintHeader(QPainter &painter) const
    {
        const int middle = headerHeight() / 2;
        const QRectF tile(headerPaddingX, middle - tileSize / 2.0, tileSize, tileSize);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors[m_card.tileFill]);
        painter.drawRoundedRect(tile, 8, 8);
        painter.setFont(Fonts::system(11, QFont::Bold));
        painter.setPen(m_card.tileDarkText ? m_colors[Token::onBrand] : QColor(Qt::white));
        painter.drawText(tile, Qt::AlignCenter, m_card.initials);

        // The head count at the trailing edge, the name in the room left before it.
        const QFont countFont = Fonts::system(11.5);
        const QString count = QString::number(m_card.headCount);
        const int iconSize = 13;
        const int countWidth = iconSize + 4 + QFontMetrics(countFont).horizontalAdvance(count);
        // Measured from the right edge. On a card 480 wide with a one-digit count 7 wide,
        // countWidth is 24 and countLeft 440; the name starts at 16 + 28 + 10 = 54 and gets 440 -
        // 10 - 54 = 376 before it is cut.
        const int countLeft = cardWidth() - headerPaddingX - countWidth;
        Icon::symbol(QStringLiteral("person.2"), m_colors[Token::muted], iconSize)
            .paint(&painter, QRect(countLeft, middle - iconSize / 2, iconSize, iconSize));
        painter.setFont(countFont);
        painter.setPen(m_colors[Token::muted]);
        painter.drawText(QRect(countLeft + iconSize + 4, 0, countWidth, headerHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                         count);

        const QFont nameFont = Fonts::system(14, QFont::DemiBold);
        const int nameLeft = int(tile.right()) + 10;
        const int room = countLeft - 10 - nameLeft;
        painter.setFont(nameFont);
        painter.setPen(m_colors[m_card.titleMuted ? Token::muted : Token::ink]);
        painter.drawText(QRect(nameLeft, 0, room, headerHeight()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(nameFont).elidedText(m_card.title, Qt::ElideRight, room));
    }

    // Returns the y just below the caption, from which the caller adds the gap. Capitals are made
    // here, so the translated texts keep their normal case.
    int paintCaption(QPainter &painter, const QString &text, int y) const
    {
        painter.setFont(captionFont());
        painter.setPen(m_colors[Token::muted]);
        painter.drawText(QRect(sectionPadding, y, cardWidth() - 2 * sectionPadding, captionHeight()),
                         Qt::AlignLeft | Qt::AlignVCenter, text.toUpper());
        return y + captionHeight();
    }

    void paintChip(QPainter &painter, const PreviewChip &chip, const QRect &place) const
    {
        const QFont textFont = Fonts::system(12);
        // The count of further people is bare text, so it leaves before the capsule and the circle
        // are painted.
        if (chip.kind == PreviewChip::Kind::more) {
            painter.setFont(textFont);
            painter.setPen(m_colors[Token::muted]);
            painter.drawText(place, Qt::AlignLeft | Qt::AlignVCenter, chip.text);
            return;
        }
        const QRectF capsule = QRectF(place).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal round = capsule.height() / 2;
        switch (chip.kind) {
        case PreviewChip::Kind::you:
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colors[Token::active]);
            break;
        case PreviewChip::Kind::team:
            painter.setPen(QPen(m_colors[Token::lineStrong], 1));
            painter.setBrush(Qt::NoBrush);
            break;
        // Invitees: a dashed outline sets them apart from people who are already there.
        default: {
            QPen dashed(m_colors[Token::lineStrong], 1);
            dashed.setDashPattern({3, 3});
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            break;
        }
        }
        painter.drawRoundedRect(capsule, round, round);

        // 4 from the top centres the 24 circle in the chip's 32.
        const QRectF circle(place.left() + 4, place.top() + 4, chipCircle, chipCircle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_colors[chip.kind == PreviewChip::Kind::you ? Token::brand : Token::hover]);
        painter.drawEllipse(circle);
        if (chip.kind == PreviewChip::Kind::team) {
            Icon::symbol(QStringLiteral("person.2"), m_colors[Token::text2], 10)
                .paint(&painter, QRectF(circle.center() - QPointF(5, 5), QSizeF(10, 10)).toRect());
        } else {
            const bool you = chip.kind == PreviewChip::Kind::you;
            painter.setFont(Fonts::system(9.5, you ? QFont::Bold : QFont::DemiBold));
            painter.setPen(m_colors[you ? Token::onBrand : Token::text2]);
            painter.drawText(circle, Qt::AlignCenter, chip.circle);
        }
        const int textLeft = int(circle.right()) + chipSpacing;
        // What the width of the place leaves for the text. It is less than the text needs only
        // when flow() limited the chip to the line's width, and then the end is cut.
        const int room = place.left() + place.width() - 12 - textLeft;
        painter.setFont(textFont);
        painter.setPen(m_colors[chip.kind == PreviewChip::Kind::you ? Token::ink : Token::text2]);
        painter.drawText(QRect(textLeft, place.top(), room, place.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(textFont).elidedText(chip.text, Qt::ElideRight, room));
    }

    void paintBox(QPainter &painter, const QRect &box) const
    {
        const bool lit = m_card.highlighted;
        const QRectF shape = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        QPen border(lit ? Color::faded(m_colors[Token::brandText], 0.6) : m_colors[Token::lineStrong], 1);
        border.setDashPattern({4, 3});
        painter.setPen(border);
        painter.setBrush(lit ? QBrush(m_colors[Token::brandSoft]) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(shape, 12, 12);

        const int titleHeight = QFontMetrics(boxTitleFont()).height();
        painter.setFont(boxTitleFont());
        painter.setPen(m_colors[Token::ink]);
        const int inner = box.width() - 2 * boxPadding;
        painter.drawText(QRect(box.left() + boxPadding, box.top() + boxPadding, inner, titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(boxTitleFont()).elidedText(m_card.projectsTitle, Qt::ElideRight, inner));

        painter.setFont(pillFont());
        const QFontMetrics metrics(pillFont());
        int x = box.left() + boxPadding;
        const int y = box.top() + boxPadding + titleHeight + 8;
        for (std::size_t i = 0; i < pills.size(); ++i) {
            const QString word = QString::fromLatin1(pills[i]);
            // A word 30 wide makes a pill of 42, and the next one starts 6 further on, 48 after
            // this one.
            const QRectF pill(x, y, metrics.horizontalAdvance(word) + 12, pillHeight());
            // Only the first pill is lit, and only while the box itself is.
            const bool first = lit && i == 0;
            painter.setPen(QPen(first ? Color::faded(m_colors[Token::brandText], 0.5) : m_colors[Token::line], 1));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
            painter.setPen(m_colors[first ? Token::ink : Token::muted]);
            painter.drawText(pill, Qt::AlignCenter, word);
            x += int(pill.width()) + pillGap;
        }
    }

    const Tokens &m_colors;
    // A reference to the preview's own m_card: setInputs() assigns to that object in place, so
    // this widget sees the new content and needs no setter, just a repaint.
    const WelcomePreview::Card &m_card;
};

// The card view binds to m_card, the effect needs the card view and the animation needs the
// effect, so the header has to declare the members in this order. The card starts fully
// transparent and setInputs() brings it in.
WelcomePreview::WelcomePreview(const Tokens &colors, QWidget *parent)
    : QWidget(parent)
    , m_colors(colors)
    , m_card(card({}))
    , m_cardView(new PreviewCard(colors, m_card, this))
    , m_opacity(new QGraphicsOpacityEffect(m_cardView))
    , m_fadeIn(new QPropertyAnimation(m_opacity, "opacity", this))
{
    m_opacity->setOpacity(0);
    m_cardView->setGraphicsEffect(m_opacity);
    m_fadeIn->setDuration(fadeMs);
    m_fadeIn->setEasingCurve(QEasingCurve::OutCubic);
    m_fadeIn->setEndValue(1.0);
}

// Works out the whole content of the card from the inputs alone and touches no widget. With a
// team, the people and projects are those of the workspace to join; without one, the user is the
// admin of a new workspace.
WelcomePreview::Card WelcomePreview::card(const Inputs &inputs)
{
    Card card;
    const bool blank = Texts::trimmedHorizontally(inputs.name).isEmpty();
    card.title = blank ? tr("Your workspace") : inputs.name;
    card.titleMuted = inputs.name.isEmpty();
    // Taken from the title, so the placeholder name gets a tile text as well.
    card.initials = People::initials(card.title);
    card.you = inputs.you;
    if (const std::optional<People::Joinable> &team = inputs.team) {
        card.tileFill = Color::token(team->color);
        card.tileDarkText = team->color.contains(QLatin1String("brand"));
        // One more for the user, who isn't a member yet: four members give 5.
        card.headCount = int(team->members) + 1;
        card.youText = tr("You · joining");
        // When the only member is also the one who invited the user, the name says more than "1
        // teammate".
        if (team->members == 1 && team->invited_by) {
            card.teamText = *team->invited_by;
        } else {
            QString text = team->members == 1 ? tr("%1 teammate").arg(team->members)
                                              : tr("%1 teammates").arg(team->members);
            if (team->invited_by) {
                // Only the first word of the name is used, as in "5 teammates, including Ana". A
                // name without any words is taken as it is.
                const QStringList words = team->invited_by->split(QLatin1Char(' '), Qt::SkipEmptyParts);
                text += tr(", including %1").arg(words.isEmpty() ? *team->invited_by : words.first());
            }
            card.teamText = text;
        }
        card.projectsTitle = tr("%1's projects, once you join").arg(team->name);
    } else {
        card.headCount = int(inputs.emails.size()) + 1;
        card.youText = tr("You · admin");
        card.projectsTitle = inputs.step == WelcomeStep::project ? tr("Your first project") : tr("Nothing yet");
    }
    // mid() accepts a shorter list, so no length test is needed. Eight addresses give six chips
    // and "+2 more".
    for (const QString &email : inputs.emails.mid(0, shownInvitees)) {
        // The chip shows the part before the @. Empty parts are skipped, so an entry that is
        // nothing but @ leaves no parts and is shown as it is.
        const QStringList parts = email.split(QLatin1Char('@'), Qt::SkipEmptyParts);
        card.invitees.append({People::leading(email, 2).toUpper(), parts.isEmpty() ? email : parts.first()});
    }
    if (inputs.emails.size() > shownInvitees)
        card.more = tr("+%1 more").arg(inputs.emails.size() - shownInvitees);
    card.highlighted = inputs.step == WelcomeStep::project;
    return card;
}

// Takes the new state in a fixed order: m_card first, because place() derives the height from it,
// then the fade, the placing and the repaint.
void WelcomePreview::setInputs(const Inputs &inputs)
{
    m_card = card(inputs);
    // The card fades in once, when the flow leaves loading; later steps change it in place.
    if (inputs.step != m_step) {
        const bool wasLoading = m_step == WelcomeStep::loading;
        m_step = inputs.step;
        if (m_step == WelcomeStep::loading) {
            // Stopped first, as a running fade would go on raising the opacity set on the next
            // line.
            m_fadeIn->stop();
            m_opacity->setOpacity(0);
        } else if (wasLoading) {
            m_fadeIn->stop();
            m_opacity->setOpacity(0);
            // The end value was set once in the constructor; the start is set here, so the fade
            // runs from transparent again if the flow has been back in loading.
            m_fadeIn->setStartValue(0.0);
            m_fadeIn->start();
        }
    }
    // The number of chip lines may have changed and with it the height. update() is still needed,
    // since a geometry that stays the same causes no repaint.
    place();
    m_cardView->update();
}

qreal WelcomePreview::cardOpacity() const
{
    return m_opacity->opacity();
}

// The visible card in the preview's coordinates, without the room for its shadow: the reverse of
// the last step of place().
QRect WelcomePreview::cardGeometry() const
{
    return m_cardView->geometry().marginsRemoved({shadowRoom, shadowRoom, shadowRoom, shadowRoom});
}

void WelcomePreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WelcomePreview::place()
{
    // A pane 700 wide leaves 588, limited to 480; one 400 wide gives 288. Below 112 the result
    // would be negative, hence the 0.
    const int width = qMax(0, qMin(maxCardWidth, this->width() - 2 * panePadding));
    const int height = m_cardView->heightFor(width);
    const QRect card(QPoint((this->width() - width) / 2, (this->height() - height) / 2), QSize(width, height));
    // The card is centred first and the shadow room added afterwards on all sides, so it doesn't
    // shift the card: a card 480 wide gets a widget 576 wide.
    m_cardView->setGeometry(card.adjusted(-shadowRoom, -shadowRoom, shadowRoom, shadowRoom));
}

void WelcomePreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colors[Token::side]);
    // One path for the whole grid, however large the pane.
    QPainterPath grid;
    for (int x = 0; x <= width(); x += gridStep) {
        // The half puts the one-pixel line on the centre of a pixel column; the rows below do the
        // same.
        grid.moveTo(x + 0.5, 0);
        grid.lineTo(x + 0.5, height());
    }
    for (int y = 0; y <= height(); y += gridStep) {
        grid.moveTo(0, y + 0.5);
        grid.lineTo(width(), y + 0.5);
    }
    painter.strokePath(grid, QPen(Color::faded(m_colors[Token::line], 0.6), 1));
}
