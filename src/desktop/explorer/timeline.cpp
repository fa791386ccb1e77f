/*
 * Paints the version rows and assembles the timeline pane from a header, a list and a
 * TimelineModel. The model does the work of following the desk; each time it signals refreshed,
 * the pane takes its visibility, file name and list height from it. A click goes back to the model
 * as a row number. The delegate reads everything it draws from the row value under RowRole and
 * from the shared style, which must outlive both classes.
 */
#include "desktop/explorer/timeline.h"

#include "desktop/desk_paint_p.h"
#include "desktop/explorer/explorer_style.h"
#include "desktop/explorer/timeline_model.h"
#include "views/controls/label_p.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

using Color::Token;

TimelineDelegate::TimelineDelegate(const ExplorerStyle &style, QObject *parent)
    : QStyledItemDelegate(parent), m_style(style)
{
}

QSize TimelineDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), m_style.rowHeight};
}

// Takes the insets, mark, label, day and three gaps off the row. With the default sizes, a width
// of 260 and a day of 30 leave 260 - 32 - 9 - 70 - 30 - 30 = 89 for the note. At 210 only 39 would
// be left, under the minimum of 48, so the result is 0.
int TimelineDelegate::noteWidth(const ExplorerStyle &style, int width, int dayWidth)
{
    const int room = width - 2 * style.timelineInset - style.mark - style.labelWidth - dayWidth
                     - 3 * style.timelineGap;
    return room >= style.noteMin ? room : 0;
}

void TimelineDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const ExplorerStyle &s = m_style;
    const Tokens &c = s.colors;
    const TimelineRow row = index.data(TimelineModel::RowRole).value<TimelineRow>();
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (row.shown)
        painter->fillRect(rect, c[Token::active]);

    int x = rect.left() + s.timelineInset;
    // A pen paints half its width on either side of the outline, so the circle is drawn smaller by
    // one line width: 7.5 across with a 1.5 line fills the full 9. In a row 28 high starting at 0,
    // the mark spans 9 to 18, on whole pixels.
    const QRectF mark(x + s.markLine / 2, rect.center().y() + 0.5 - s.mark / 2.0 + s.markLine / 2,
                      s.mark - s.markLine, s.mark - s.markLine);
    switch (row.mark) {
    case TimelineRow::Mark::draft: {
        QPen pen(c[Token::stAmber], s.markLine);
        // Dash lengths count in pen widths; dividing by the width gives dashes and gaps 2 pixels
        // long.
        pen.setDashPattern({2 / s.markLine, 2 / s.markLine});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(mark);
        break;
    }
    case TimelineRow::Mark::approved:
        painter->setPen(Qt::NoPen);
        painter->setBrush(c[Token::ink]);
        // Without a pen nothing is added outside the shape, so the disc is grown by half a line on
        // each side to match the rings.
        painter->drawEllipse(mark.adjusted(-s.markLine / 2, -s.markLine / 2, s.markLine / 2, s.markLine / 2));
        break;
    case TimelineRow::Mark::other:
        painter->setPen(QPen(c[Token::muted], s.markLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(mark);
        break;
    }
    x += s.mark + s.timelineGap;

    painter->setFont(s.label);
    painter->setPen(c[row.mark == TimelineRow::Mark::draft ? Token::stAmber : Token::ink]);
    painter->drawText(QRect(x, rect.top(), s.labelWidth, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, row.label);
    x += s.labelWidth + s.timelineGap;

    // Measured before the note is drawn, because the day's width decides how much room the note
    // gets.
    const int dayWidth = QFontMetrics(s.day).horizontalAdvance(row.day);
    const int note = noteWidth(s, rect.width(), dayWidth);
    if (note > 0) {
        painter->setFont(s.note);
        painter->setPen(c[Token::muted]);
        painter->setClipRect(QRect(x, rect.top(), note, rect.height()));
        painter->drawText(QRect(x, rect.top(), note * 4, rect.height()), Qt::AlignVCenter | Qt::AlignLeft, row.note);
        // The day lies outside the note's clip and would not appear if it were still on.
        painter->setClipping(false);
    }
    painter->setFont(s.day);
    painter->setPen(c[Token::muted]);
    // QRect::right() is one less than the true edge, hence the + 1. In a row 260 wide at 0, a day
    // of 30 runs from 214 to 244; the note ends at 204, one gap before it.
    painter->drawText(QRect(rect.right() + 1 - s.timelineInset - dayWidth, rect.top(), dayWidth, rect.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, row.day);
    painter->restore();
}

Timeline::Timeline(DeskState &desk, const ExplorerStyle &style, QWidget *parent)
    : QWidget(parent), m_style(style), m_model(new TimelineModel(desk, this))
{
    auto *column = new QVBoxLayout(this);
    // The top margin keeps the child widgets off the strip where paintEvent draws the separating
    // line.
    column->setContentsMargins(0, style.line, 0, 0);
    column->setSpacing(0);
    auto *header = new QWidget(this);
    header->setFixedHeight(style.headerHeight);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(style.timelineInset, 0, style.timelineInset, 0);
    row->setSpacing(8);
    m_title = new QLabel(tr("TIMELINE"), header);
    m_file = plainLabel({}, header);
    row->addWidget(m_title);
    row->addWidget(m_file, 1);
    column->addWidget(header);

    m_list = new QListView(this);
    m_list->setAccessibleName(tr("Versions"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new TimelineDelegate(style, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    // The highlighted row comes from the model's shown flag, not from a selection in the view.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    column->addWidget(m_list);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) { m_model->choose(index.row()); });

    connect(m_model, &TimelineModel::refreshed, this, &Timeline::refresh);
    restyle();
    // The model filled itself in its constructor, before the connection above existed, so the
    // first state has to be fetched by hand.
    refresh();
}

void Timeline::restyle()
{
    m_title->setFont(m_style.title);
    m_file->setFont(m_style.timelineFile);
    for (QLabel *label : {m_title, m_file}) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, m_style.colors[Token::muted]);
        label->setPalette(palette);
    }
    update();
    // The list paints on its own viewport, where the delegate reads the changed style afresh.
    m_list->viewport()->update();
}

void Timeline::refresh()
{
    setVisible(m_model->fileId().has_value());
    m_file->setText(m_model->fileName());
    // Five versions take 5 * 28 = 140; eight would take 224 and are held at 220, from where the
    // list scrolls.
    m_list->setFixedHeight(std::min(m_model->rowCount() * m_style.rowHeight, m_style.timelineMax));
}

void Timeline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, 0, width(), m_style.line), m_style.colors[Token::line]);
}
