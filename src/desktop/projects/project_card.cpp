/*
 * Shows one project as a clickable card: tile, name and description on top, a progress area below,
 * and a footer with the user's roles, the project's status and its last activity. The constructor
 * builds the whole widget tree once from the project and the account; what changes later comes in
 * through setSummary(), which hands the summary to the progress area and lets refreshStatus() fill
 * and size the footer. The getters mostly read back what those child widgets show. The parts that
 * let mouse events through leave clicks to the card, while the progress area takes them itself to
 * answer tooltips per phase.
 */
#include "desktop/projects/project_card.h"

#include "core/account/account.h"
#include "core/account/roles.h"
#include "core/backend/storage_addresses.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "core/text/date_ago.h"
#include "desktop/desk_paint_p.h"
#include "desktop/projects/projects_blocks.h"
#include "desktop/projects/projects_styles.h"
#include "views/controls/avatar.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/project_tile.h"
#include "views/layouts/flex_flow.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

using Color::Token;

namespace ProjectCardParts {

//! A text on a filled capsule, or with no text a filled circle.
class Capsule : public QLabel
{
public:
    Capsule(const QString &text, const QColor &fill, QWidget *parent)
        : QLabel(text, parent)
        , m_fill(fill)
    {
        // Keeps names with markup characters in them from being read as rich text.
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignCenter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel::paintEvent() opens its own, since a
            // widget can have just one active painter at a time. The fill has to come first so
            // that the text lands on top of it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_fill);
            // Half the height turns the short sides into half circles: an 18 high chip gets radius
            // 9, and a 6 by 6 one becomes a full dot.
            const qreal radius = height() / 2.0;
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor m_fill;
};

//! The progress area: headline, bar and milestone, or their grey placeholders.
class Progress : public QWidget
{
public:
    Progress(const ProjectsStyles &styles, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
    {
        // Must stay reachable by the mouse, or the tooltip events that event() handles would go to
        // the card. Presses are not handled here, so they still travel up to the card.
        setAttribute(Qt::WA_TransparentForMouseEvents, false);
        setMouseTracking(true);
        const ProjectCardStyle &s = styles.card;
        // The sum of the rows that paintEvent() draws: with a 20 high headline, a 4 high bar and
        // 14 high small text it is 20 + 8 + 4 + 8 + 14 = 54. The gaps of 8 appear again in
        // paintEvent() and segmentRect() and have to change together.
        setFixedHeight(QFontMetrics(s.headline).height() + 8 + s.barHeight + 8 + QFontMetrics(s.small).height());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void setCard(const std::optional<Overview::Card> &card)
    {
        // A card that has not loaded is dropped here, so the other methods need only test m_card
        // to tell real content from the placeholder.
        m_card = card && card->loaded ? card : std::nullopt;
        update();
    }

    bool placeholder() const { return !m_card; }

    // Returns the strong lead and the muted detail drawn after it. A sprint "Alpha" at 40 in the
    // phase "Build" gives "Alpha · 40%" and "Build phase"; a sprint without a percentage shows 0%.
    std::pair<QString, QString> headline() const
    {
        if (!m_card)
            return {};
        const QString phase = currentLabel();
        if (m_card->sprint) {
            return {QStringLiteral("%1 · %2%").arg(*m_card->sprint).arg(m_card->sprintPct.value_or(0)),
                    ProjectCard::tr("%1 phase").arg(phase)};
        }
        // The index counts from zero and the text from one, so index 1 among 5 phases reads "phase
        // 2 of 5".
        return {phase, ProjectCard::tr("phase %1 of %2 · no sprint yet").arg(index() + 1).arg(m_card->phases.size())};
    }

    QString milestone() const
    {
        if (!m_card)
            return {};
        return m_card->milestone ? ProjectCard::tr("Next: %1").arg(*m_card->milestone) : ProjectCard::tr("No milestones yet");
    }

    // No value means that there is no percentage to show, and paintEvent() then draws one segment
    // per phase instead of a single bar.
    std::optional<int> sprintFill() const
    {
        if (!m_card || !m_card->sprintPct)
            return std::nullopt;
        // Keeps the filled part inside the bar: 130 becomes 100 and -5 becomes 0.
        return std::clamp(*m_card->sprintPct, 0, 100);
    }

    // One colour per phase in phase order, or an empty list when the sprint bar or the placeholder
    // takes the place of the segments.
    QList<QColor> segments() const
    {
        QList<QColor> colors;
        if (!m_card || m_card->sprintPct)
            return colors;
        const Tokens &c = m_styles.colors;
        const int current = index();
        for (qsizetype k = 0; k < m_card->phases.size(); ++k) {
            // A finished phase counts as full wherever it stands. With index 1 among four phases
            // and the last one done, the colours are full, faded, grey, full.
            if (k < current || m_card->phases.at(k).state == Overview::PhaseState::done)
                colors.append(c[Token::brandText]);
            else if (k == current)
                colors.append(Color::faded(c[Token::brandText], 0.45));
            else
                colors.append(c[Token::active]);
        }
        return colors;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::ToolTip) {
            const auto *help = static_cast<QHelpEvent *>(event);
            // A result of zero or more also proves that m_card is set, which the label lookup
            // below relies on.
            const int segment = segmentAt(help->pos());
            if (segment >= 0)
                QToolTip::showText(help->globalPos(), m_card->phases.at(segment).label, this);
            else
                QToolTip::hideText();
            // Marks the event as handled even with no segment under the mouse, so that it does not
            // pass on to the card.
            return true;
        }
        return QWidget::event(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        const ProjectCardStyle &s = m_styles.card;
        const Tokens &c = m_styles.colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const int headlineHeight = QFontMetrics(s.headline).height();
        const QRectF bar(0, headlineHeight + 8, width(), s.barHeight);
        const int milestoneTop = int(bar.bottom()) + 8;
        const qreal round = s.barHeight / 2.0;
        if (!m_card) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(c[Token::active]);
            // Each grey bar is centred in the line of text it stands for: a 12 high bar in a 20
            // high line starts at 4.
            painter.drawRoundedRect(QRectF(0, (headlineHeight - 12) / 2.0, 120, 12), 6, 6);
            painter.drawRoundedRect(bar, round, round);
            painter.drawRoundedRect(QRectF(0, milestoneTop + (QFontMetrics(s.small).height() - 10) / 2.0, 180, 10), 5, 5);
            return;
        }
        const auto [lead, detail] = headline();
        painter.setFont(s.headline);
        painter.setPen(c[Token::ink]);
        const QFontMetrics leadMetrics(s.headline);
        // Drawing at a point places the baseline there, so lead and detail share one baseline
        // although their fonts may differ.
        const int ascent = leadMetrics.ascent();
        painter.drawText(QPointF(0, ascent), leadMetrics.elidedText(lead, Qt::ElideRight, width()));
        // Measured from the lead's full width: a lead of 100 puts the detail at 108 and leaves it
        // 192 of a 300 wide area. When the lead alone is wider than the area, the max() below
        // keeps the remaining width from going negative.
        const int detailX = leadMetrics.horizontalAdvance(lead) + 8;
        painter.setFont(s.headlineDetail);
        painter.setPen(c[Token::muted]);
        painter.drawText(QPointF(detailX, ascent),
                         QFontMetrics(s.headlineDetail).elidedText(detail, Qt::ElideRight, std::max(0, width() - detailX)));

        painter.setPen(Qt::NoPen);
        if (const std::optional<int> fill = sprintFill()) {
            painter.setBrush(c[Token::active]);
            painter.drawRoundedRect(bar, round, round);
            // At zero the grey track stands alone; at 40 in a 200 wide bar the fill is 80 wide.
            if (*fill > 0) {
                painter.setBrush(c[Token::brandText]);
                painter.drawRoundedRect(QRectF(bar.topLeft(), QSizeF(bar.width() * *fill / 100.0, bar.height())), round, round);
            }
        } else {
            const QList<QColor> colors = segments();
            for (qsizetype k = 0; k < colors.size(); ++k) {
                painter.setBrush(colors.at(k));
                painter.drawRoundedRect(segmentRect(int(k)), round, round);
            }
        }
        painter.setFont(s.small);
        painter.setPen(c[Token::muted]);
        painter.drawText(QRect(0, milestoneTop, width(), QFontMetrics(s.small).height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(s.small).elidedText(milestone(), Qt::ElideRight, width()));
    }

private:
    int index() const { return m_card->phaseIndex(); }

    // Empty when the index does not point at a phase, which covers a project without phases.
    QString currentLabel() const
    {
        const int current = index();
        return current < m_card->phases.size() ? m_card->phases.at(current).label : QString();
    }

    QRectF segmentRect(int k) const
    {
        // Needs at least one phase because of the division below; both callers loop over the
        // phases or their colours and so never ask when there are none.
        const int count = int(m_card->phases.size());
        const qreal gap = 2;
        // The gaps are taken off before dividing: 198 wide with 5 phases leaves 190, so each
        // segment is 38 wide and the third starts at 2 * 40 = 80.
        const qreal each = (width() - gap * (count - 1)) / count;
        return {k * (each + gap), qreal(QFontMetrics(m_styles.card.headline).height() + 8), each,
                qreal(m_styles.card.barHeight)};
    }

    // Returns the phase under the mouse, or -1 in a gap, outside the bar, or while no segments are
    // drawn.
    int segmentAt(const QPoint &pos) const
    {
        if (!m_card || m_card->sprintPct)
            return -1;
        for (int k = 0; k < m_card->phases.size(); ++k) {
            // Reaches 4 pixels above and below the thin bar, so that it is easier to hit.
            if (segmentRect(k).adjusted(0, -4, 0, 4).contains(pos))
                return k;
        }
        return -1;
    }

    // Held by reference, so the styles must outlive this widget.
    const ProjectsStyles &m_styles;
    std::optional<Overview::Card> m_card;
};

//! A ring in the panel colour around one face.
class Ring : public QWidget
{
public:
    Ring(const ProjectsStyles &styles, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal ring = m_styles.card.ring;
        painter.setPen(QPen(m_styles.colors[Token::panel], ring));
        // The pen is centred on the ellipse, so the inset of half its width keeps the whole ring
        // inside the widget: a ring of 2 is inset by 1.
        painter.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }

private:
    const ProjectsStyles &m_styles;
};

//! The first members' faces, each overlapping the one before.
class Faces : public QWidget
{
public:
    Faces(const ProjectCard::Looks &looks, const QList<std::optional<Person>> &people, QWidget *parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        const ProjectCardStyle &s = looks.styles.card;
        int x = 0;
        for (const std::optional<Person> &person : people) {
            auto *avatar = new Avatar(looks.avatar, looks.cache, s.face, this);
            // An unknown person still gets an avatar, a ring and a place in the count, so the row
            // keeps its length.
            if (person)
                avatar->setPerson(person->initials, person->tint, Backend::photo(*person).value_or(QUrl()));
            avatar->move(x, 0);
            // Created after its avatar, the ring lies above it, and the next avatar in turn lies
            // above both. The order of creation makes the overlap.
            auto *ring = new Ring(looks.styles, this);
            ring->setGeometry(x, 0, s.face, s.face);
            x += s.face - s.faceOverlap;
            ++m_count;
        }
        // The last step took off an overlap that no further face uses, so it is added back: three
        // faces of 24 overlapping by 6 end at x = 54 and need 60. Without faces the width is 0.
        setFixedSize(m_count ? x + s.faceOverlap : 0, s.face);
    }

    int count() const { return m_count; }
    QStringList initials() const
    {
        QStringList result;
        // The direct children come in order of creation, which is left to right on screen.
        for (const Avatar *avatar : findChildren<Avatar *>(QString(), Qt::FindDirectChildrenOnly))
            result.append(avatar->initials());
        return result;
    }

private:
    int m_count = 0;
};

} // namespace ProjectCardParts

using ProjectCardParts::Faces;
using ProjectCardParts::Progress;

ProjectCard::ProjectCard(Looks looks, const Account &account, const Project &project, QWidget *parent)
    : LayoutButton(parent)
    , m_looks(looks)
    , m_account(account)
    , m_project(project)
{
    const ProjectsStyles &styles = looks.styles;
    const ProjectCardStyle &s = styles.card;
    const Tokens &c = styles.colors;
    setAccessibleName(project.name);
    setMinimumHeight(s.minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(s.padding, s.padding, s.padding, s.padding);
    column->setSpacing(s.spacing);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    auto *tile = new ProjectTile(looks.tile, looks.cache, project.key, project.name, project.color,
                                 Backend::logo(project).value_or(QUrl()), s.tile, this);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->addWidget(tile, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(ProjectsBlocks::elidingFaceLabel(project.name, s.name, c[Token::ink], this));
    m_description = faceLabel(project.description.isEmpty() ? tr("No description yet.") : project.description,
                              s.description, c[Token::muted], this);
    m_description->setWordWrap(true);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Always two lines high, so the cards of a row line up.
    m_description->setFixedHeight(2 * QFontMetrics(s.description).lineSpacing());
    // Ignoring the width hint keeps a long description from widening the card; the label wraps in
    // whatever width the row gives it.
    m_description->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    texts->addWidget(m_description);
    header->addLayout(texts, 1);
    column->addLayout(header);

    m_progress = new Progress(styles, this);
    column->addWidget(m_progress);

    auto *footer = new QVBoxLayout;
    footer->setSpacing(8);
    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    // The background is filled with the palette's Window colour, so setting that role below is
    // what draws the line.
    divider->setAutoFillBackground(true);
    QPalette dividerPalette = divider->palette();
    dividerPalette.setColor(QPalette::Window, c[Token::line]);
    divider->setPalette(dividerPalette);
    footer->addWidget(divider);

    auto *flexHost = new QWidget(this);
    // Covers the children too, so a click anywhere in this part of the footer reaches the card.
    flexHost->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *flex = new FlexFlow(12, 8, flexHost);
    flex->setContentsMargins(0, 0, 0, 0);

    auto *rolesGroup = new QWidget(flexHost);
    auto *rolesRow = new QHBoxLayout(rolesGroup);
    rolesRow->setContentsMargins(0, 0, 0, 0);
    rolesRow->setSpacing(6);
    rolesRow->addWidget(faceLabel(tr("You"), s.small, c[Token::muted], rolesGroup));
    // For a user who is not a member, the label stands alone without chips.
    if (const std::optional<Member> me = project.member(account.meId())) {
        for (const Role role : me->roles) {
            auto *chip = new ProjectCardParts::Capsule(shortName(role), c[Token::brandSoft], rolesGroup);
            dressLabel(chip, s.role, c[Token::brandText]);
            chip->setForegroundRole(QPalette::WindowText);
            chip->setFixedSize(QFontMetrics(s.role).horizontalAdvance(chip->text()) + 12, 18);
            rolesRow->addWidget(chip);
            m_roles.append(chip);
        }
    }
    // Measured once all chips are in the row; a size taken earlier would cut them off.
    rolesGroup->setFixedSize(rolesRow->sizeHint());
    flex->addWidget(rolesGroup);

    auto *status = new QWidget(flexHost);
    auto *statusRow = new QHBoxLayout(status);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(10);
    m_needsMarker = new QWidget(status);
    auto *needsRow = new QHBoxLayout(m_needsMarker);
    needsRow->setContentsMargins(0, 0, 0, 0);
    needsRow->setSpacing(4);
    auto *dot = new ProjectCardParts::Capsule(QString(), c[Token::brand], m_needsMarker);
    dot->setFixedSize(6, 6);
    needsRow->addWidget(dot);
    m_needsText = faceLabel(QString(), s.smallStrong, c[Token::ink], m_needsMarker);
    needsRow->addWidget(m_needsText);
    statusRow->addWidget(m_needsMarker);
    m_unread = new QWidget(status);
    auto *unreadRow = new QHBoxLayout(m_unread);
    unreadRow->setContentsMargins(0, 0, 0, 0);
    unreadRow->setSpacing(4);
    unreadRow->addWidget(symbolLabel(QStringLiteral("bubble.left"), c[Token::text2], 12, m_unread, 12));
    m_unreadText = faceLabel(QString(), s.small, c[Token::text2], m_unread);
    unreadRow->addWidget(m_unreadText);
    statusRow->addWidget(m_unread);
    // This local copy keeps the iterators found in the loop valid.
    const QHash<QString, Person> people = account.people();
    for (const Member &member : project.members.mid(0, s.faces)) {
        const auto person = people.constFind(member.personId);
        // Unknown people are stored as empty entries, so that position i here stays the project's
        // member i, as showsPeople() requires.
        m_facePeople.append(person == people.cend() ? std::nullopt : std::optional(*person));
    }
    m_faces = new Faces(looks, m_facePeople, status);
    statusRow->addWidget(m_faces);
    flex->addWidget(status);
    flex->flexPushed(status);
    footer->addWidget(flexHost);

    m_last = ProjectsBlocks::elidingFaceLabel(QString(), s.last, c[Token::muted], this);
    footer->addWidget(m_last);
    column->addLayout(footer);
    column->addStretch(1);

    connect(this, &PaintedButton::hoverChanged, this, [this](bool hover) {
        // The outline's colour depends on the hover state, so both entering and leaving need a
        // repaint.
        update();
        if (hover)
            ProjectEdits::prefetch(m_account.client(), m_project, m_account.meId());
    });
    // Starts with the placeholder and an empty status. It has to come last, since it touches the
    // progress area and the footer widgets created above.
    setSummary(std::nullopt, 0);
}

// Can be called again at any time with newer numbers. The card is kept here even when it has not
// loaded, so its unread count and last activity still show while the progress area stays a
// placeholder.
void ProjectCard::setSummary(const std::optional<Overview::Card> &card, int needs)
{
    m_card = card;
    m_needs = needs;
    m_progress->setCard(card);
    refreshStatus();
}

void ProjectCard::refreshStatus()
{
    // Zero hides the marker, 1 reads "1 needs you" and 3 reads "3 need you".
    m_needsMarker->setVisible(m_needs >= 1);
    m_needsText->setText(m_needs == 1 ? tr("%1 needs you").arg(m_needs) : tr("%1 need you").arg(m_needs));
    const int unread = m_card ? m_card->unread : 0;
    m_unread->setVisible(unread >= 1);
    m_unreadText->setText(QString::number(unread));
    QWidget *status = m_unread->parentWidget();
    // The rows hear of their texts' new sizes only from the event loop: told now, the
    // status row's layout measures them as they are.
    m_needsMarker->updateGeometry();
    m_unread->updateGeometry();
    // Has to follow the visibility and text changes above, because hidden parts take no room in
    // the hint. The flex layout around the row is then told to drop its old measures.
    status->setFixedSize(status->layout()->sizeHint());
    status->parentWidget()->layout()->invalidate();
    if (m_card && m_card->last) {
        const Activity &line = *m_card->last;
        // One arg() call with all three texts replaces them in a single pass, so a "%2" typed into
        // an activity is left as it is.
        m_last->setText(QStringLiteral("%1 %2 · %3")
                            .arg(line.who, line.text, Date::ago(QDateTime::fromMSecsSinceEpoch(qint64(line.at)))));
        m_last->show();
    } else {
        // The text is cleared as well as hidden because lastLine() returns it without checking
        // visibility.
        m_last->clear();
        m_last->hide();
    }
}

bool ProjectCard::showsPlaceholder() const
{
    return m_progress->placeholder();
}

QString ProjectCard::headline() const
{
    // Joins both parts as drawn, such as "Alpha · 40% Build phase". For the placeholder both are
    // empty and just the space remains, so showsPlaceholder() is the way to tell.
    const auto [lead, detail] = m_progress->headline();
    return lead + QLatin1Char(' ') + detail;
}

QString ProjectCard::milestone() const
{
    return m_progress->milestone();
}

std::optional<int> ProjectCard::sprintFill() const
{
    return m_progress->sprintFill();
}

QList<QColor> ProjectCard::segments() const
{
    return m_progress->segments();
}

QString ProjectCard::description() const
{
    return m_description->text();
}

QStringList ProjectCard::roleChips() const
{
    QStringList texts;
    for (const QLabel *chip : m_roles)
        texts.append(chip->text());
    return texts;
}

QString ProjectCard::needsText() const
{
    // Asks whether the marker would show along with the card, so the answer is right even while
    // the card itself is not on screen.
    return m_needsMarker->isVisibleTo(this) ? m_needsText->text() : QString();
}

QString ProjectCard::unreadText() const
{
    // The hidden label still holds "0", hence the visibility test.
    return m_unread->isVisibleTo(this) ? m_unreadText->text() : QString();
}

int ProjectCard::faces() const
{
    return m_faces->count();
}

QStringList ProjectCard::faceInitials() const
{
    return m_faces->initials();
}

// Tells whether the faces still match the given people, comparing the same leading members the
// constructor drew. A person who has since become known, vanished or changed makes it false.
bool ProjectCard::showsPeople(const QHash<QString, Person> &people) const
{
    const QList<Member> shown = m_project.members.mid(0, m_facePeople.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const auto person = people.constFind(shown.at(i).personId);
        if ((person == people.cend() ? std::nullopt : std::optional(*person)) != m_facePeople.at(i))
            return false;
    }
    return true;
}

QString ProjectCard::lastLine() const
{
    return m_last->text();
}

QColor ProjectCard::outline() const
{
    return m_looks.styles.colors[isHovered() ? Token::lineStrong : Token::line];
}

FocusRing ProjectCard::focusRing() const
{
    return m_looks.styles.focusRing(m_looks.styles.card.radius);
}

void ProjectCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel, so that the outline, 1 wide and centred on the path, covers whole
    // pixels and is not cut off at the edge.
    const QPainterPath shape = DeskPaint::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_looks.styles.card.radius);
    // The fill goes first, as the outline would otherwise lose its inner half beneath it.
    painter.fillPath(shape, m_looks.styles.colors[Token::panel]);
    painter.setPen(QPen(outline(), 1));
    painter.drawPath(shape);
}
