#include "views/planning/board_column.h"

#include "core/planning/story_status.h"
#include "views/planning/board_card_delegate.h"
#include "views/planning/board_column_model.h"
#include "views/planning/board_style.h"

#include <QDragEnterEvent>
#include <QListView>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

BoardColumn::BoardColumn(const BoardStyle &style, int status, Drop drop, QWidget *parent)
    : QWidget(parent), m_style(style), m_status(status), m_drop(std::move(drop)),
      m_model(new BoardColumnModel(this)), m_delegate(new BoardCardDelegate(style, this)), m_list(new QListView(this))
{
    setAcceptDrops(true);
    setMinimumHeight(style.columnMinHeight);
    auto *layout = new QVBoxLayout(this);
    const int padding = style.columnPadding;
    layout->setContentsMargins(padding, padding + headerHeight() + style.cardSpacing, padding, padding);
    layout->addWidget(m_list);

    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setLayoutMode(QListView::Batched);
    // A drag takes the selected card: a press selects it; the cards draw no selection.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setDragDropMode(QAbstractItemView::DragOnly);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setAcceptDrops(false);
    m_list->viewport()->setAcceptDrops(false);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    connect(m_list, &QListView::clicked, this,
            [this](const QModelIndex &index) { Q_EMIT openRequested(m_model->card(index.row()).story.id); });
    const auto repaint = [this] { update(); };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, repaint);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, repaint);
    connect(m_model, &QAbstractItemModel::dataChanged, this, repaint);
    connect(m_model, &QAbstractItemModel::modelReset, this, repaint);
}

int BoardColumn::headerHeight() const
{
    return std::max(QFontMetrics(m_style.columnTitle).height(), QFontMetrics(m_style.count).height());
}

void BoardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_delegate->setWidth(m_list->viewport()->width());
}

void BoardColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(shape, m_over ? m_style.dropColumn : m_style.column);
    painter.setPen(QPen(m_over ? m_style.dropLine : m_style.columnLine, 1));
    painter.drawPath(shape);

    const int padding = m_style.columnPadding;
    const QRect header(padding + 4, padding, width() - 2 * padding - 8, headerHeight());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.dots.at(m_status));
    painter.drawEllipse(QRectF(header.left(), header.center().y() - m_style.dot / 2.0 + 0.5, m_style.dot, m_style.dot));
    int x = header.left() + m_style.dot + 6;
    painter.setFont(m_style.columnTitle);
    painter.setPen(m_style.ink);
    const QString title = StoryStatus(StoryStatus::Value(m_status)).label();
    painter.drawText(QRect(x, header.top(), header.right() - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    x += QFontMetrics(m_style.columnTitle).horizontalAdvance(title) + 6;
    const QLocale locale;
    painter.setFont(m_style.count);
    painter.setPen(m_style.muted);
    painter.drawText(QRect(x, header.top(), header.right() - x, header.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     locale.toString(m_model->rowCount()));
    painter.setFont(m_style.columnPoints);
    painter.drawText(header, Qt::AlignRight | Qt::AlignVCenter, tr("%1 pt").arg(locale.toString(m_model->points())));
}

void BoardColumn::setOver(bool over)
{
    if (m_over == over)
        return;
    m_over = over;
    update();
}

void BoardColumn::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()->hasText())
        return event->ignore();
    event->acceptProposedAction();
    setOver(true);
}

void BoardColumn::dragMoveEvent(QDragMoveEvent *event)
{
    event->acceptProposedAction();
}

void BoardColumn::dragLeaveEvent(QDragLeaveEvent *)
{
    setOver(false);
}

void BoardColumn::dropEvent(QDropEvent *event)
{
    setOver(false);
    const QMimeData *data = event->mimeData();
    const QStringList texts = data->hasText() ? QStringList{data->text()} : QStringList{};
    if (m_drop(texts))
        event->acceptProposedAction();
    else
        event->ignore();
}
