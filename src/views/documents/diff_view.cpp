#include "views/documents/diff_view.h"

#include "core/markdown/block_diff.h"
#include "views/documents/doc_styles.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

//! A changed block on its tint, with the bar at its leading edge.
class ChangedRow : public QWidget
{
public:
    ChangedRow(const DocStyles &style, QWidget *content, bool added, QWidget *parent)
        : QWidget(parent), m_style(style), m_added(added)
    {
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(style.blockInsetX, style.blockInsetY, style.blockInsetX, style.blockInsetY);
        content->setParent(this);
        if (!added) {
            auto *faded = new QGraphicsOpacityEffect(content);
            faded->setOpacity(0.75);
            content->setGraphicsEffect(faded);
        }
        box->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_style.diffRadius, m_style.diffRadius);
        painter.fillPath(path, m_added ? m_style.added : m_style.removed);
        painter.fillRect(QRect(0, 0, m_style.barWidth, height()), m_added ? m_style.addedBar : m_style.removedBar);
    }

private:
    const DocStyles &m_style;
    const bool m_added;
};

} // namespace

DiffView::DiffView(const DocStyles &style, const QString &from, const QString &to, const BlockRenderer &render,
                   QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    // Changed rows reach 10 pt into the margin on both sides; unchanged ones are inset to match.
    column->setContentsMargins(-style.blockInsetX, 0, -style.blockInsetX, 0);
    column->setSpacing(style.spacing);
    for (const LineDiff::Run &run : BlockDiff::runs(from, to)) {
        QWidget *row = nullptr;
        if (run.kind == LineDiff::Kind::same) {
            row = new QWidget(this);
            auto *box = new QVBoxLayout(row);
            box->setContentsMargins(style.blockInsetX, 0, style.blockInsetX, 0);
            QWidget *content = render(run.text, false);
            content->setParent(row);
            box->addWidget(content);
        } else {
            const bool added = run.kind == LineDiff::Kind::added;
            row = new ChangedRow(style, render(run.text, !added), added, this);
        }
        column->addWidget(row);
        m_rows.append(row);
    }
    column->addStretch(1);
}
