/*
 * Shows one story as a clickable line that is updated in place. Data comes in through setRow(),
 * which the constructor calls too: it refreshes the texts and the face, and has placeMark() swap
 * the trailing widget only when that is missing or its kind or points differ. Hover, selection and
 * appearance changes just ask for a repaint, and paintEvent() then draws the tint behind the child
 * widgets.
 */
#include "views/homes/developer/story_line.h"

#include "core/homes/dev_rules.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/stories/status_pill.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Homes::Developer {

using Color::Token;

StoryLine::StoryLine(const Context &context, const StoryRow &row, QWidget *parent)
    : PaintedButton(parent)
    , m_context(context)
    , m_row(row)
    , m_key(new Text(context.theme, context.theme.area<HomeStyles>().key, Token::muted, row.meta.key))
    , m_title(new Text(context.theme, context.theme.area<HomeStyles>().body, Token::ink))
    , m_face(new OwnerFace(context, row.meta.owner, 20))
    , m_line(new QHBoxLayout(this))
{
    m_line->setContentsMargins(8, 6, 8, 6);
    m_line->setSpacing(10);
    m_key->setFixedWidth(52);
    m_line->addWidget(m_key);
    m_line->addWidget(m_title, 1);
    m_line->addWidget(m_face);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&context.theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    m_markKind = markOf(row.meta);
    setRow(row);
}

StoryLine::Mark StoryLine::markOf(const StoryMeta &meta)
{
    // The order decides: a blocked story that also counts as changed shows "changed", not the
    // pill.
    if (Homes::devChanged(meta))
        return Mark::changed;
    if (meta.status == QLatin1String("blocked"))
        return Mark::blocked;
    return Mark::points;
}

void StoryLine::setRow(const StoryRow &row)
{
    const Mark kind = markOf(row.meta);
    // Worked out before m_row is overwritten, because the old points are needed. The constructor
    // has already stored the same row, so on the first call it is the missing mark that gets one
    // built.
    const bool remark = !m_mark || kind != m_markKind || row.meta.points != m_row.meta.points;
    m_row = row;
    m_key->setText(row.meta.key);
    m_title->setText(row.title.isEmpty() ? row.name : row.title);
    m_face->setOwner(row.meta.owner);
    // Read back from m_title, so the spoken name has the same fallback to the row's name as the
    // visible title.
    setAccessibleName(row.meta.key + QLatin1Char(' ') + m_title->text());
    if (remark) {
        m_markKind = kind;
        placeMark();
    }
}

void StoryLine::placeMark()
{
    Theme &theme = m_context.theme;
    // Deleting the old mark also takes it out of the layout, so index 2 below is again the place
    // between title and face.
    delete m_mark;
    switch (m_markKind) {
    case Mark::changed:
        m_mark = new Text(theme, theme.area<HomeStyles>().caption, Token::stAmber, tr("changed"));
        break;
    case Mark::blocked:
        m_mark = new StatusPill(theme.styles().statusPill, QStringLiteral("blocked"));
        break;
    case Mark::points:
        m_mark = new Text(theme, theme.area<HomeStyles>().key, Token::muted, tr("%1 pts").arg(m_row.meta.points));
        break;
    }
    m_mark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_line->insertWidget(2, m_mark, 0, Qt::AlignVCenter);
}

void StoryLine::setSelected(bool selected)
{
    setHeldState(selected);
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

QString StoryLine::trailing() const
{
    switch (m_markKind) {
    case Mark::changed:
        return tr("changed");
    case Mark::blocked:
        return QStringLiteral("blocked");
    case Mark::points:
        break;
    }
    return tr("%1 pts").arg(m_row.meta.points);
}

void StoryLine::paintEvent(QPaintEvent *)
{
    if (!m_selected && !isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The picked tint wins over the hover shade when both apply.
    painter.setBrush(m_context.theme.styles().colors[m_selected ? Token::active : Token::hover]);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace Homes::Developer
