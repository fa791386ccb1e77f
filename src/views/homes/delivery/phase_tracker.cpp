/*
 * Builds the strip of project phases: a row of dots with texts, joined by connectors. Each build
 * reads the phases afresh from the model and makes two sets of buttons from the same list, one
 * laid out side by side and one stacked, then hands both to a switch that picks by width. A button
 * gets its own phase plus the state of the one after it, since it paints the connector leading
 * there. Clicks leave through the navigation object of the context; the widgets keep no selection
 * of their own.
 */
#include "views/homes/delivery/phase_tracker.h"

#include "core/project/project_model.h"
#include "views/controls/painted_button.h"
#include "views/homes/delivery/delivery_card.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/width_switch.h"
#include "views/theme/symbol_weight.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Homes::Delivery {

using Color::Token;
using Homes::HomePhase;
using Homes::PhaseState;

namespace {

//! The connector into the next phase: green once it is reached, neutral before.
QColor connectorColor(const Tokens &colors, PhaseState next)
{
    // A phase begun ahead of its turn (started) counts as not reached, so the line into it stays
    // neutral. Done, revising and current ones get the green.
    if (next == PhaseState::started || next == PhaseState::next)
        return colors[Token::lineStrong];
    return Color::faded(colors[Token::stGreen], 0.6);
}

//! One phase: its dot, label and lines, as a cell of the wide strip or a step of the
//! narrow list. A phase without a target takes no clicks.
class PhaseButton : public PaintedButton
{
public:
    // `next` is the state of the following phase and has no value for the last one, which then
    // paints no connector and, in the narrow list, leaves no gap below.
    PhaseButton(const Context &context, const HomePhase &phase, std::optional<PhaseState> next, bool wide)
        : m_theme(context.theme)
        , m_next(next)
        , m_wide(wide)
    {
        // The dot is placed by hand and is in no layout. The margins set below keep the texts
        // clear of it, so a change to its size of 18 must be carried into them and into
        // paintEvent().
        auto *dot = new PhaseDot(m_theme, phase.state, this);
        dot->move(0, wide ? 0 : 1);
        m_label = new Text(m_theme, m_theme.area<HomeStyles>().panelTitle,
                           phase.state == PhaseState::next ? Token::muted : Token::ink, phase.label);
        auto *column = new QVBoxLayout;
        column->setSpacing(wide ? 4 : 2);
        column->addWidget(m_label);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        for (const QString &line : phase.lines) {
            // The tone hangs on the wording: a line that contains "draft" in lower case turns
            // amber, so rewording the phase lines can change their colour.
            auto *text = new Text(m_theme, m_theme.area<HomeStyles>().meta,
                                  line.contains(QLatin1String("draft")) ? Token::stAmber : Token::muted, line);
            // Wrapping is for the narrow list alone; it makes a step's height depend on its width,
            // which the height-for-width methods pass on.
            if (!wide)
                text->setWrapping();
            lines->addWidget(text);
        }
        column->addLayout(lines);
        if (wide) {
            auto *outer = new QVBoxLayout(this);
            // 18 for the dot and 10 of air above the texts; the 12 at the right parts this cell's
            // texts from the next cell.
            outer->setContentsMargins(0, 18 + 10, 12, 0);
            outer->addLayout(column);
            outer->addStretch(1);
        } else {
            auto *outer = new QHBoxLayout(this);
            // Here the dot stands at the left, so the 18 and 12 move there. The 14 below gives the
            // connector some length between two steps.
            outer->setContentsMargins(18 + 12, 1, 0, next ? 14 : 0);
            outer->addLayout(column, 1);
        }
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // A parent layout asks for heightForWidth() only when the size policy says so; without
        // this flag wrapped lines could be cut off.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        // Copies for the click handler: `phase` refers to a list that is local to build() and gone
        // by the time of a click.
        const HomeNav nav = context.nav;
        const QString open = phase.open;
        if (open.isEmpty()) {
            setEnabled(false);
            setAttribute(Qt::WA_TransparentForMouseEvents);
        } else {
            connect(this, &QAbstractButton::clicked, this, [nav, open] {
                // "backlog" is a view to show by name; other targets are handed to open().
                if (open == QLatin1String("backlog"))
                    nav.show(open);
                else
                    nav.open(open);
            });
            connect(this, &PaintedButton::hoverChanged, this, [this](bool hover) {
                QFont font = m_label->font();
                font.setUnderline(hover);
                m_label->setFont(font);
            });
        }
    }

    Text *label() const { return m_label; }
    // The size comes wholly from the layout, so these methods need one to be set. Both branches of
    // the constructor do that.
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
    bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Dot and texts are child widgets that paint themselves; only the connector is drawn here.
        if (!m_next)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(connectorColor(m_theme.styles().colors, *m_next));
        // Both lines are 2 thick and run through the dot's centre at 9. In a cell 150 wide the
        // line goes from 24 to 144, 6 clear at either end; in a step 60 high it goes from 22 down
        // to 56. The lower bound of 0 keeps a very small button from giving a negative length.
        if (m_wide)
            painter.drawRoundedRect(QRectF(18 + 6, 8, std::max(0, width() - 18 - 12), 2), 1, 1);
        else
            painter.drawRoundedRect(QRectF(8, 22, 2, std::max(0, height() - 22 - 4)), 1, 1);
    }

private:
    Theme &m_theme;
    std::optional<PhaseState> m_next;
    bool m_wide;
    Text *m_label;
};

} // namespace

PhaseDot::PhaseDot(Theme &theme, PhaseState state, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_state(state)
{
    setFixedSize(18, 18);
    if (state == PhaseState::revising)
        setToolTip(tr("Revising"));
}

void PhaseDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    const QRectF disc(0, 0, 18, 18);
    // A pen 2 wide reaches 1 to each side of its path, so the ring is drawn 1 inside to stay
    // within the 18 square.
    const QRectF ring = disc.adjusted(1, 1, -1, -1);
    switch (m_state) {
    case PhaseState::done:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::stGreen]);
        painter.drawEllipse(disc);
        Icon::symbol(QStringLiteral("checkmark"), Qt::white, 9, Icon::Weight::heavy).paint(&painter, QRect(4, 4, 10, 10));
        break;
    case PhaseState::revising:
        painter.setPen(QPen(colors[Token::stAmber], 2));
        painter.setBrush(Color::faded(colors[Token::stAmber], 0.15));
        painter.drawEllipse(ring);
        break;
    case PhaseState::current:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::brand]);
        painter.drawEllipse(disc);
        painter.setBrush(colors[Token::onBrand]);
        // Still without a pen: a disc of radius 3 on top of the brand one.
        painter.drawEllipse(disc.center(), 3, 3);
        break;
    case PhaseState::started:
    case PhaseState::next:
        painter.setPen(QPen(colors[m_state == PhaseState::started ? Token::brandText : Token::lineStrong], 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
        break;
    }
}

PhaseTracker::PhaseTracker(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
{
    // Called here because a virtual call from the base constructor would not reach this class's
    // build().
    refresh();
}

WidthSwitch *PhaseTracker::strip() const
{
    return content() ? content()->findChild<WidthSwitch *>() : nullptr;
}

QWidget *PhaseTracker::build()
{
    const QList<HomePhase> phases = Homes::phases(m_context.model, Days::iso(m_context.now()));
    auto *wide = new QWidget;
    auto *row = new QHBoxLayout(wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *narrow = new QWidget;
    auto *column = new QVBoxLayout(narrow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A widget can sit in only one layout, hence two buttons per phase.
    for (qsizetype i = 0; i < phases.size(); ++i) {
        // With six phases, index 4 gets the state of phase 5 and index 5 gets no value.
        const std::optional<PhaseState> next = i + 1 < phases.size() ? std::optional(phases[i + 1].state) : std::nullopt;
        row->addWidget(new PhaseButton(m_context, phases[i], next, true), 1, Qt::AlignTop);
        column->addWidget(new PhaseButton(m_context, phases[i], next, false));
    }
    auto *card = new Card(m_context.theme);
    auto *padding = new QVBoxLayout(card);
    padding->setContentsMargins(16, 16, 16, 16);
    // The switch measures the width inside the padding: 600 there means a card 632 wide.
    padding->addWidget(new WidthSwitch(wide, narrow, 600));
    card->setAccessibleName(tr("Phases"));
    return card;
}

} // namespace Homes::Delivery
