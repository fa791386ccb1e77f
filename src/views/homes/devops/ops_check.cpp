/*
 * Paints a checklist item as one button and reports clicks with the item it holds. The row does
 * not tick itself: a click emits toggle(), and the look changes only when setItem() brings a new
 * state. Measuring and painting both break the text with lay() at textWidth(), so the height given
 * to the layout fits the lines drawn. The owner's face is a real child widget, placed by
 * placeFace() after every resize and every change of item.
 */
#include "views/homes/devops/ops_check.h"

#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/owner_face.h"
#include "views/theme/symbol_weight.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QTextLayout>

namespace Homes::DevOps {

using Color::Token;

namespace {

constexpr int sidePad = 6;
constexpr int topPad = 8;
constexpr int box = 18;
constexpr int checkGap = 12;
constexpr int checkFace = 20;

//! The item's text broken into lines \a width wide; returns its height.
qreal lay(QTextLayout &layout, int width)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // A row narrower than its fixed parts gives a negative width, so at least 1 is used.
        line.setLineWidth(std::max(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

ChecklistRow::ChecklistRow(const Context &context, const ChecklistItem &item, bool first, QWidget *parent)
    : PaintedButton(parent)
    , m_context(context)
    , m_first(first)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setItem(item, first);
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT toggle(m_item); });
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&context.theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void ChecklistRow::setItem(const ChecklistItem &item, bool first)
{
    // A missing face marks the first call from the constructor, which must run through even if the
    // item equals the default one.
    if (m_face && item == m_item && first == m_first)
        return;
    if (!m_face || item.owner != m_item.owner) {
        delete m_face;
        m_face = new OwnerFace(m_context, item.owner, checkFace, this);
        // Clicks on the face fall through to the row, so the whole row toggles.
        m_face->setAttribute(Qt::WA_TransparentForMouseEvents);
        // A child created after its parent is on screen stays hidden until shown, as happens when
        // the owner changes later.
        m_face->show();
    }
    // Compared before m_item is replaced. Only the text can change the height, so other changes
    // skip the new layout pass.
    const bool reflow = item.text != m_item.text;
    m_item = item;
    m_first = first;
    setAccessibleName(item.text);
    setHeldState(item.done);
    if (reflow)
        updateGeometry();
    placeFace();
    update();
}

int ChecklistRow::textWidth(int width) const
{
    // Padding on both sides, the box, the face and a gap beside each come off: a row 300 wide
    // leaves 226 for the text.
    return width - 2 * sidePad - box - checkGap - checkGap - checkFace;
}

int ChecklistRow::heightForWidth(int width) const
{
    QTextLayout layout(m_item.text, m_context.theme.area<HomeStyles>().itemText);
    const qreal text = lay(layout, textWidth(width));
    // The face, 20 high, sets the minimum: a text 17 high gives a row of 36, one 34 high gives 50.
    return topPad + int(std::ceil(std::max<qreal>({text, box, checkFace}))) + topPad;
}

QSize ChecklistRow::sizeHint() const
{
    const int text = QFontMetrics(m_context.theme.area<HomeStyles>().itemText).horizontalAdvance(m_item.text);
    // The reverse of textWidth(), with the text on a single line: 200 of text asks for a row 274
    // wide.
    const int width = 2 * sidePad + box + checkGap + text + checkGap + checkFace;
    return {width, heightForWidth(width)};
}

QSize ChecklistRow::minimumSizeHint() const
{
    // Leaves 40 for the text, so the row can shrink to 114 by 36; taller wrapped text is left to
    // heightForWidth().
    return {2 * sidePad + box + checkGap + checkGap + checkFace + 40, topPad + checkFace + topPad};
}

void ChecklistRow::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    placeFace();
}

void ChecklistRow::placeFace()
{
    if (m_face)
        m_face->setGeometry(width() - sidePad - checkFace, (height() - checkFace) / 2, checkFace, checkFace);
}

void ChecklistRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    // Painted first, so that the rule, the box and the text lie on top of the shade.
    if (isHovered()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::hover]);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    if (!m_first)
        painter.fillRect(QRect(0, 0, width(), 1), colors[Token::line]);

    const QRectF square(sidePad, (height() - box) / 2.0, box, box);
    if (m_item.done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::stGreen]);
        painter.drawRoundedRect(square, 5, 5);
        Icon::symbol(QStringLiteral("checkmark"), Qt::white, 9, Icon::Weight::black).paint(&painter, square.adjusted(4.5, 4.5, -4.5, -4.5).toRect());
    } else {
        painter.setPen(QPen(colors[Token::lineStrong], 1.5));
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving in by half of 1.5 keeps the outline inside the
        // 18 square, and the corner radius shrinks from 5 to 4.25 to match.
        painter.drawRoundedRect(square.adjusted(0.75, 0.75, -0.75, -0.75), 4.25, 4.25);
    }

    QTextLayout layout(m_item.text, m_context.theme.area<HomeStyles>().itemText);
    const qreal textHeight = lay(layout, textWidth(width()));
    const QPointF origin(sidePad + box + checkGap, (height() - textHeight) / 2.0);
    painter.setPen(colors[m_item.done ? Token::muted : Token::ink]);
    layout.draw(&painter, origin);
    if (!m_item.done)
        return;
    // The strike, in the stronger line colour, across each line at the middle of its x-height.
    const qreal middle = QFontMetricsF(m_context.theme.area<HomeStyles>().itemText).xHeight() / 2;
    // The strike is 1 high, and smoothing would blur it over two pixel rows at a fractional
    // height.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // Measured up from the baseline: an ascent of 12 and an x-height of 8 put the strike 8
        // below the line's top.
        const qreal y = origin.y() + line.y() + line.ascent() - middle;
        painter.fillRect(QRectF(origin.x() + line.x(), y, line.naturalTextWidth(), 1), colors[Token::lineStrong]);
    }
}

} // namespace Homes::DevOps
