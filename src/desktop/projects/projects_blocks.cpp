/*
 * Draws the panels, rows, buttons and dashed boxes that the projects home is laid out from. The
 * constructors build a face out of child labels and layouts, and the paint handlers add the
 * background, outline or symbol around them. Background and outline colours are looked up in the
 * shared styles while painting, so a change of hover or press needs a repaint and no stored state.
 * The styles are held by reference and must outlive the widgets.
 */
#include "desktop/projects/projects_blocks.h"

#include "desktop/desk_paint_p.h"
#include "desktop/projects/projects_styles.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/rule.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using Color::Token;

namespace ProjectsBlocks {

namespace {

constexpr qreal boxRadius = 12;

//! The dashes of the new-project cell and the empty box: 4 drawn, 3 apart, 1 wide.
QPen dashedPen(const QColor &color)
{
    // Dash lengths count in pen widths, so at width 1 the pattern is 4 and 3 units; a wider pen
    // would stretch both.
    QPen pen(color, 1);
    // The default square cap adds half a width to both ends of a dash: 4 on, 3 off would then look
    // like 5 on, 2 off.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setDashPattern({4, 3});
    return pen;
}

//! The panel box of a section.
class Box : public QWidget
{
public:
    Box(const ProjectsStyles &styles, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The 1-wide stroke is centred on the path, so the path sits half a unit inside: in a
        // widget 100 wide it runs from 0.5 to 99.5, and the line covers 0 to 1 and 99 to 100,
        // uncut by the edge.
        const QPainterPath shape = DeskPaint::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius);
        painter.fillPath(shape, m_styles.colors[Token::panel]);
        painter.setPen(QPen(m_styles.colors[Token::line], 1));
        painter.drawPath(shape);
    }

private:
    const ProjectsStyles &m_styles;
};

} // namespace

ElidingLabel *elidingFaceLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    return onButton(new ElidingLabel(text, parent), font, color);
}

// Title and hint share a baseline although their fonts are set apart. The section makes the empty
// panel box; callers fill it through box(), and widgets added there become children of the box and
// die with the section.
Section::Section(const ProjectsStyles &styles, const QString &title, const QString &hint, QWidget *parent)
    : QWidget(parent)
{
    const Tokens &c = styles.colors;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_title = styledLabel(title, styles.block.sectionTitle, c[Token::ink], this);
    header->addWidget(m_title, 0, Qt::AlignBaseline);
    if (!hint.isEmpty())
        header->addWidget(styledLabel(hint, styles.block.sectionHint, c[Token::muted], this), 0, Qt::AlignBaseline);
    header->addStretch(1);
    column->addLayout(header);
    auto *box = new Box(styles, this);
    m_box = new QVBoxLayout(box);
    m_box->setContentsMargins(0, 4, 0, 4);
    m_box->setSpacing(0);
    column->addWidget(box);
}

QString Section::title() const
{
    return m_title->text();
}

// Adding a row to the column makes it a child of the list, which owns it from then on. No rows
// give an empty view, and three rows give two dividers.
List::List(const ProjectsStyles &styles, const QList<QWidget *> &rows, QWidget *parent)
    : QWidget(parent)
    , m_rows(rows)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (QWidget *row : rows) {
        // Compares pointers, so a row must not stand in the list twice: a repeat of the first
        // would get no divider.
        if (row != rows.first()) {
            column->addWidget(new Rule({styles.colors[Token::line]}, this));
            ++m_dividers;
        }
        column->addWidget(row);
    }
}

RowButton::RowButton(const ProjectsStyles &styles, RowButtonStyle style, QWidget *parent)
    : LayoutButton(parent)
    , m_styles(styles)
    , m_style(style)
{
    // Down to its least width: its eliding texts cut themselves short.
    setSizePolicy(QSizePolicy::Preferred, sizePolicy().verticalPolicy());
    // fill() reads the hover and press state while painting, so a change of either has to ask for
    // a repaint.
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::pressed, this, qOverload<>(&QWidget::update));
    connect(this, &QAbstractButton::released, this, qOverload<>(&QWidget::update));
}

QColor RowButton::fill() const
{
    return isHighlighted() ? Color::faded(m_styles.colors[Token::hover], m_styles.block.hoverOpacity) : QColor(Qt::transparent);
}

FocusRing RowButton::focusRing() const
{
    return m_styles.focusRing(m_style.radius);
}

void RowButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DeskPaint::rounded(rect(), m_style.radius), fill());
}

NewCard::NewCard(const ProjectsStyles &styles, QWidget *parent)
    : LayoutButton(parent)
    , m_styles(styles)
{
    setMinimumHeight(styles.card.minHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(tr("New project"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addStretch(1);
    m_text = faceLabel(tr("New project"), styles.block.newCard, styles.colors[Token::muted], this);
    // Keeps room above the text for the disc, which paintEvent() draws and the layout knows
    // nothing of.
    column->addSpacing(36);
    column->addWidget(m_text, 0, Qt::AlignHCenter);
    column->addStretch(1);
    connect(this, &PaintedButton::hoverChanged, this, [this] {
        // The label holds its own colour and has to be dressed again; the plus and the outline
        // take theirs in the repaint.
        dressLabel(m_text, m_styles.block.newCard, ink());
        update();
    });
}

QColor NewCard::ink() const
{
    return m_styles.colors[isHovered() ? Token::ink : Token::muted];
}

QColor NewCard::outline() const
{
    return m_styles.colors[isHovered() ? Token::muted : Token::lineStrong];
}

FocusRing NewCard::focusRing() const
{
    return m_styles.focusRing(boxRadius);
}

void NewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The circle and its plus sit 8 pt over the text, the pair centred.
    const int circle = 36;
    const QRect text = m_text->geometry();
    // Measured from the laid-out text, so the disc follows it: with the text's top at 100 and a
    // width of 300, the disc spans 56 to 92 down and 132 to 168 across.
    const QRectF disc(width() / 2.0 - circle / 2.0, text.top() - 8 - circle, circle, circle);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_styles.colors[Token::hover]);
    painter.drawEllipse(disc);
    DeskPaint::symbol(painter, QStringLiteral("plus"), ink(), 14, disc.toRect());
    // Without this the outline's path would be filled with the disc's colour, over disc and plus.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(dashedPen(outline()));
    painter.drawPath(DeskPaint::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius));
}

Empty::Empty(const ProjectsStyles &styles, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 32, 24, 32);
    m_text = styledLabel(text, styles.block.empty, styles.colors[Token::muted], this);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    column->addWidget(m_text);
}

QString Empty::text() const
{
    return m_text->text();
}

void Empty::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(dashedPen(m_styles.colors[Token::lineStrong]));
    painter.drawPath(DeskPaint::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), boxRadius));
}

OutlineButton::OutlineButton(const ProjectsStyles &styles, const QString &title, const QString &symbol, QWidget *parent)
    : LayoutButton(parent)
    , m_styles(styles)
    , m_symbol(symbol)
{
    setText(title);
    setAccessibleName(title);
    setFixedHeight(38);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    row->setSpacing(6);
    const QColor ink = styles.colors[Token::ink];
    row->addWidget(symbolLabel(symbol, ink, 14, this, 14));
    row->addWidget(faceLabel(title, styles.block.outline, ink, this));
}

FocusRing OutlineButton::focusRing() const
{
    return m_styles.focusRing(10);
}

void OutlineButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = DeskPaint::rounded(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10);
    painter.fillPath(shape, m_styles.colors[Token::bg]);
    painter.setPen(QPen(m_styles.colors[Token::lineStrong], 1));
    painter.drawPath(shape);
}

SideLink::SideLink(const ProjectsStyles &styles, const QString &title, const QString &symbol, QWidget *parent)
    : LayoutButton(parent)
    , m_styles(styles)
{
    setText(title);
    setAccessibleName(title);
    setFixedHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(10);
    const QColor text2 = styles.colors[Token::text2];
    row->addWidget(symbolLabel(symbol, text2, 12, this, 28));
    row->addWidget(faceLabel(title, styles.block.sideLink, text2, this));
    // Takes the spare width, so symbol and title stay at the left of a link as wide as the
    // sidebar.
    row->addStretch(1);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

FocusRing SideLink::focusRing() const
{
    return m_styles.focusRing(8);
}

void SideLink::paintEvent(QPaintEvent *)
{
    // At rest nothing is painted and the background behind shows through. Being pressed does not
    // count here, unlike in RowButton.
    if (!isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DeskPaint::rounded(rect(), 8), m_styles.colors[Token::hover]);
}

} // namespace ProjectsBlocks
