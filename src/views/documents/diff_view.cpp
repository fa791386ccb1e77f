/*
 * Compares two markdown texts as runs and shows each run as a row of a LazyColumn. The constructor
 * computes the runs once, then gives the column their texts as keys, a function that builds a row
 * and one that guesses its height. Added and removed runs are wrapped in a ChangedRow, which
 * paints the tint and bar behind the rendered block; unchanged ones get a bare widget with the
 * same side insets.
 */
#include "views/documents/diff_view.h"

#include "core/markdown/block_diff.h"
#include "views/documents/doc_styles.h"
#include "views/layouts/lazy_column.h"
#include "views/markdown/height_guess.h"
#include "views/markdown/markdown_view.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

//! A changed block on its tint, with the bar at its leading edge.
class ChangedRow : public QWidget
{
public:
    ChangedRow(const DocStyles &style, const QString &source, QWidget *content, bool added, QWidget *parent)
        : QWidget(parent), m_style(style), m_added(added)
    {
        setAccessibleName(MarkdownView::plainText(source));
        setAccessibleDescription(added ? tr("Added") : tr("Removed"));
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(style.blockInsetX, style.blockInsetY, style.blockInsetX, style.blockInsetY);
        if (!added) {
            // The effect sits on the content, not on the row, so a removed block's text fades
            // while its tint and bar keep their strength. The content widget owns the effect.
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
    : QWidget(parent), m_column(new LazyColumn(this))
{
    // Changed rows reach 10 pt into the margin on both sides (the screen places this view
    // past its text column by as much); unchanged ones are inset to match.
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_column);
    m_column->setSpacing(style.spacing);
    const QList<LineDiff::Run> runs = BlockDiff::runs(from, to);
    QStringList keys;
    keys.reserve(runs.size());
    for (const LineDiff::Run &run : runs)
        keys.append(run.text);
    // Holds its own copies of the runs and the renderer, because the column builds rows long after
    // the constructor has returned. The styles are held by reference and must outlive the view.
    const auto build = [&style, runs, render](qsizetype i) -> QWidget * {
        const LineDiff::Run &run = runs[i];
        if (run.kind != LineDiff::Kind::same) {
            const bool added = run.kind == LineDiff::Kind::added;
            return new ChangedRow(style, run.text, render(run.text, !added), added, nullptr);
        }
        auto *row = new QWidget;
        row->setAccessibleName(MarkdownView::plainText(run.text));
        auto *inset = new QVBoxLayout(row);
        inset->setContentsMargins(style.blockInsetX, 0, style.blockInsetX, 0);
        inset->addWidget(render(run.text, false));
        return row;
    };
    // Leaves the insets out of the width and adds the vertical ones back: with insets of 10 and 4,
    // a width of 600 guesses the text at 580, then adds 8 for a changed row and 0 for an unchanged
    // one.
    const auto guess = [&style, runs, guess = HeightGuess(style.fieldFont, 0)](qsizetype i, int width) {
        const int insetY = runs[i].kind == LineDiff::Kind::same ? 0 : 2 * style.blockInsetY;
        return guess(runs[i].text, width - 2 * style.blockInsetX) + insetY;
    };
    m_column->setItems(keys, build, guess);
}

qsizetype DiffView::runCount() const
{
    return m_column->count();
}

QList<QWidget *> DiffView::rows() const
{
    return m_column->widgets();
}
