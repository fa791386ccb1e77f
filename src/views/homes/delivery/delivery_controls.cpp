/*
 * Paints and sizes the small parts that delivery rows are made of, and fills a lazy column with
 * such rows. RowButton leaves all painting to its label and takes the clicks that land on it.
 * IconLabel draws its symbol and title itself and reads the theme's colour at each paint, so its
 * setters need only a repaint, plus a new layout pass where the width changes. setDividedRows()
 * turns a row function into the column's items and their expected heights.
 */
#include "views/homes/delivery/delivery_controls.h"

#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/layouts/lazy_column.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace Homes::Delivery {

RowButton::RowButton(QWidget *label, QWidget *parent)
    : PaintedButton(parent)
    , m_label(label)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(label);
    // The label's texts let every click through to the row.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setCursor(Qt::PointingHandCursor);
}

void RowButton::paintEvent(QPaintEvent *)
{
    // The label paints the whole row.
}

IconLabel::IconLabel(Theme &theme, const QString &symbol, const QString &title, int spacing,
                     int icon, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_symbol(symbol)
    , m_title(title)
    , m_spacing(spacing)
    , m_icon(icon)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void IconLabel::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    setAccessibleName(title);
    // The size hint depends on the title, and the fixed size policy makes the layout follow it.
    updateGeometry();
    update();
}

void IconLabel::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void IconLabel::setToken(Color::Token token)
{
    m_token = token;
    update();
}

QSize IconLabel::sizeHint() const
{
    // With an icon of 9, a spacing of 4 and a title 80 wide, this asks for a width of 93.
    return {m_icon + m_spacing + fontMetrics().horizontalAdvance(m_title), qMax(m_icon, fontMetrics().height())};
}

QSize IconLabel::minimumSizeHint() const
{
    return sizeHint();
}

void IconLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor color = m_theme.styles().colors[m_token];
    Icon::symbol(m_symbol, color, m_icon).paint(&painter, QRect(0, (height() - m_icon) / 2, m_icon, m_icon));
    painter.setPen(color);
    const int x = m_icon + m_spacing;
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

void setDividedRows(LazyColumn *column, Theme &theme, const QStringList &keys, const std::function<QWidget *(qsizetype)> &row)
{
    // The first row is built once just to be measured and deleted at once; with no keys there is
    // no row 0 to ask for. A first row 56 high lets the others count as 57 with their divider.
    int height = 0;
    if (!keys.isEmpty()) {
        QWidget *sample = row(0);
        height = sample->sizeHint().height();
        delete sample;
    }
    column->setItems(
        keys,
        [&theme, row](qsizetype index) {
            QWidget *made = row(index);
            if (index == 0)
                return made;
            auto *item = new QWidget;
            auto *stack = new QVBoxLayout(item);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(0);
            stack->addWidget(inThemeColor(new Rule({}), theme, Color::Token::line));
            stack->addWidget(made);
            return item;
        },
        [height](qsizetype index, int) { return index > 0 ? height + 1 : height; });
}

} // namespace Homes::Delivery
