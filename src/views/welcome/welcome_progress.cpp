/*
 * Lays out and paints a row of three step markers for the welcome flow. Everything follows from
 * the current step: at() turns it into an index, state() compares each marker's index with it, and
 * place() hands the result to the markers, sizes them and moves them. place() runs on
 * construction, on a change of step and on a resize, so paintEvent() only has to read the stored
 * positions to draw the lines between.
 */
#include "views/welcome/welcome_progress.h"

#include "views/theme/fonts.h"
#include "views/theme/icon.h"

#include <QFontMetrics>
#include <QPainter>

#include <array>

using Color::Token;

namespace {

constexpr int markerSize = 20;
constexpr int progressSpacing = 8;
constexpr int lineWidth = 24;
constexpr int checkSize = 9;

struct Entry
{
    WelcomeStep step;
    const char *label;
};

// A row's position is the marker's index, which state() compares and which plus one is the printed
// number, so the rows must follow the order of the flow. The translation context must stay the
// name of the class whose tr() looks the labels up.
constexpr std::array<Entry, 3> entries{{
    {WelcomeStep::create, QT_TRANSLATE_NOOP("WelcomeProgress", "Workspace")},
    {WelcomeStep::invite, QT_TRANSLATE_NOOP("WelcomeProgress", "Team")},
    {WelcomeStep::project, QT_TRANSLATE_NOOP("WelcomeProgress", "First project")},
}};

QFont labelFont(bool current)
{
    return Fonts::system(12.5, current ? QFont::Medium : QFont::Normal);
}

} // namespace

//! One marker: the numbered or ticked disc and, when shown, its label beside it.
class StepMarker : public QWidget
{
public:
    StepMarker(const Tokens &colors, int index, const QString &label, QWidget *parent)
        : QWidget(parent)
        , m_colors(colors)
        , m_index(index)
        , m_label(label)
    {
    }

    void set(WelcomeProgress::State state, bool showLabel)
    {
        m_state = state;
        m_showLabel = showLabel;
        QString name = m_label;
        // tr() is taken from WelcomeProgress because this class has no Q_OBJECT and its own tr()
        // would look in QWidget's context.
        if (state == WelcomeProgress::State::done)
            name += WelcomeProgress::tr(", done");
        else if (state == WelcomeProgress::State::current)
            name += WelcomeProgress::tr(", current");
        setAccessibleName(name);
        resize(sizeHint());
        update();
    }

    WelcomeProgress::State state() const { return m_state; }
    bool showsLabel() const { return m_showLabel; }

    //! The width with or without the label.
    int widthFor(bool showLabel) const
    {
        if (!showLabel)
            return markerSize;
        // The current label is heavier and so usually wider; the width is right only once set()
        // has stored the state.
        return markerSize + progressSpacing
            + QFontMetrics(labelFont(m_state == WelcomeProgress::State::current)).horizontalAdvance(m_label);
    }

    QSize sizeHint() const override
    {
        // The height comes from the heavier font whatever the state, so a change of step leaves it
        // alone.
        return {widthFor(m_showLabel), qMax(markerSize, QFontMetrics(labelFont(true)).height())};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF disc(0, (height() - markerSize) / 2.0, markerSize, markerSize);
        const bool current = m_state == WelcomeProgress::State::current;
        if (m_state == WelcomeProgress::State::done) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colors[Token::brand]);
            painter.drawEllipse(disc);
            // Centred by hand: in a marker 20 high the disc's centre is at 10, 10, so the 9-wide
            // mark starts at 5.5 before rounding to whole pixels.
            const QRectF mark(disc.center() - QPointF(checkSize / 2.0, checkSize / 2.0), QSizeF(checkSize, checkSize));
            Icon::symbol(QStringLiteral("checkmark"), m_colors[Token::onBrand], checkSize).paint(&painter, mark.toRect());
        } else {
            painter.setPen(QPen(m_colors[current ? Token::brandText : Token::lineStrong], 1));
            painter.setBrush(Qt::NoBrush);
            // A 1-wide pen straddles its path, so the half-pixel inset keeps the ring inside the
            // disc.
            painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setFont(Fonts::system(10.5, QFont::DemiBold));
            painter.setPen(m_colors[current ? Token::ink : Token::muted]);
            painter.drawText(disc, Qt::AlignCenter, QString::number(m_index + 1));
        }
        if (m_showLabel) {
            painter.setFont(labelFont(current));
            painter.setPen(m_colors[current ? Token::ink : Token::muted]);
            painter.drawText(QRectF(markerSize + progressSpacing, 0, width() - markerSize - progressSpacing, height()),
                             Qt::AlignLeft | Qt::AlignVCenter, m_label);
        }
    }

private:
    const Tokens &m_colors;
    int m_index;
    QString m_label;
    WelcomeProgress::State m_state = WelcomeProgress::State::coming;
    bool m_showLabel = true;
};

WelcomeProgress::WelcomeProgress(const Tokens &colors, WelcomeStep step, QWidget *parent)
    : QWidget(parent)
    , m_colors(colors)
    , m_step(step)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    for (std::size_t i = 0; i < entries.size(); ++i)
        m_markers.append(new StepMarker(colors, int(i), tr(entries[i].label), this));
    place();
}

void WelcomeProgress::setStep(WelcomeStep step)
{
    if (step == m_step)
        return;
    m_step = step;
    // Comes before updateGeometry(), so the size hints are measured with the markers' new states.
    place();
    updateGeometry();
}

QList<QWidget *> WelcomeProgress::markers() const
{
    return {m_markers.cbegin(), m_markers.cend()};
}

int WelcomeProgress::at() const
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].step == m_step)
            return int(i);
    }
    // The loading and join steps have no entry and count as the first, so "Workspace" is current
    // during both.
    return 0;
}

WelcomeProgress::State WelcomeProgress::state(int index) const
{
    const int current = at();
    return index < current ? State::done : index == current ? State::current : State::coming;
}

bool WelcomeProgress::labelShown(int index) const
{
    return m_markers.at(index)->showsLabel();
}

Color::Token WelcomeProgress::lineColor(int index) const
{
    // A line is coloured once the marker it leads to is reached: on the invite step the line to 1
    // is, the line to 2 isn't.
    return index <= at() ? Token::brandText : Token::lineStrong;
}

int WelcomeProgress::rowWidth(bool all) const
{
    // Two gaps of 8 + 24 + 8 = 40 make 80; the three discs add 60, and each label shown adds 8 and
    // its text.
    int width = (int(entries.size()) - 1) * (lineWidth + 2 * progressSpacing);
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        width += m_markers.at(i)->widthFor(all || i == at());
    return width;
}

QSize WelcomeProgress::sizeHint() const
{
    return {rowWidth(true), m_markers.first()->sizeHint().height()};
}

QSize WelcomeProgress::minimumSizeHint() const
{
    return {rowWidth(false), m_markers.first()->sizeHint().height()};
}

void WelcomeProgress::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WelcomeProgress::place()
{
    // The state first: a label's width follows its weight.
    for (qsizetype i = 0; i < m_markers.size(); ++i)
        m_markers.at(i)->set(state(int(i)), true);
    const bool all = rowWidth(true) <= width();
    int x = 0;
    for (qsizetype i = 0; i < m_markers.size(); ++i) {
        StepMarker *marker = m_markers.at(i);
        if (i > 0)
            x += lineWidth + 2 * progressSpacing;
        marker->set(state(int(i)), all || i == at());
        marker->move(x, (height() - marker->height()) / 2);
        x += marker->width();
    }
    update();
}

void WelcomeProgress::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int y = height() / 2;
    for (qsizetype i = 1; i < m_markers.size(); ++i) {
        // QRect::right() is the last pixel inside, hence the 1: a bare disc at 0 ends at 19, the
        // line starts at 28 and runs 24 wide, and the next marker stands at 60.
        const int left = m_markers.at(i - 1)->geometry().right() + 1 + progressSpacing;
        painter.fillRect(QRect(left, y, lineWidth, 1), m_colors[lineColor(int(i))]);
    }
}
