/*
 * Lists up to four shipped releases as a timeline of green checks joined by a line, with a link to
 * the roadmap when there are more. setShipped() replaces the whole content on each call and hides
 * the panel when the list is empty. A row leaves a margin at its left in the layout and paints its
 * check and line there, so the numbers in its constructor and in paintEvent() have to match.
 */
#include "views/homes/delivery/shipped_panel.h"

#include "core/text/days.h"
#include "views/controls/link_button.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/theme/symbol_weight.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Homes::Delivery {

using Color::Token;

namespace {

//! One release: the check and, unless it is the last row, the line down to the next check.
class ShippedRow : public QWidget
{
public:
    ShippedRow(Theme &theme, const ReleaseRow &release, bool last) : m_theme(theme), m_last(last)
    {
        auto *column = new QVBoxLayout(this);
        // The left margin is the 19 wide check plus a gap of 12. The 12 below belong to the row,
        // not to the spacing between rows, so that the line painted over the row's height reaches
        // the next row unbroken.
        column->setContentsMargins(19 + 12, 0, 0, last ? 0 : 12);
        column->setSpacing(0);
        auto *nameLine = new QHBoxLayout;
        nameLine->setSpacing(8);
        auto *name = new Text(theme, theme.area<HomeStyles>().itemTitleStrong, Token::ink, release.record.name);
        name->setObjectName(QStringLiteral("name"));
        nameLine->addWidget(name, 0, Qt::AlignBaseline);
        nameLine->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, Days::shortLabel(release.record.date)), 0,
                            Qt::AlignBaseline);
        nameLine->addStretch(1);
        nameLine->addSpacing(8);
        const qsizetype stories = release.stories.size();
        // Falls back to the release's points when none count as done: 18 done of 21 shows 18, 0
        // done of 21 shows 21.
        const qint64 points = release.donePoints > 0 ? release.donePoints : release.points;
        // The row has no Q_OBJECT, so it borrows the panel's tr() to keep its texts in that
        // context.
        const QString count = (stories == 1 ? ShippedPanel::tr("%1 story") : ShippedPanel::tr("%1 stories"))
                                  .arg(stories)
            + QStringLiteral(" \u00b7 ") + ShippedPanel::tr("%1 pts").arg(points);
        auto *counted = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, count);
        counted->setObjectName(QStringLiteral("count"));
        nameLine->addWidget(counted, 0, Qt::AlignBaseline);
        column->addLayout(nameLine);
        Text *note = nullptr;
        // An empty note counts as no note.
        if (release.record.note && !release.record.note->isEmpty()) {
            note = new Text(theme, theme.area<HomeStyles>().body, Token::text2, *release.record.note);
            note->setWrapping();
        } else {
            note = new Text(theme, theme.area<HomeStyles>().note, Token::muted, ShippedPanel::tr("No release note yet."));
        }
        note->setObjectName(QStringLiteral("note"));
        column->addWidget(note);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        // With x at 9 and a width of 1, the line runs through the middle of the 19 wide check. It
        // starts at 20, inside the circle that ends at 21, and is painted first so that the circle
        // covers its end.
        if (!m_last)
            painter.fillRect(QRectF(9, 20, 1, height() - 20), colors[Token::line]);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::stGreen]);
        painter.drawEllipse(QRectF(0, 2, 19, 19));
        // 9 wide from 5 leaves 5 on each side of the 19; from 7 down, it is 5 below the circle's
        // top at 2.
        Icon::symbol(QStringLiteral("checkmark"), Qt::white, 9, Icon::Weight::heavy).paint(&painter, QRect(5, 7, 9, 9));
    }

private:
    Theme &m_theme;
    bool m_last;
};

} // namespace

// Starts hidden and without content, until setShipped() brings a release.
ShippedPanel::ShippedPanel(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    hide();
}

void ShippedPanel::setShipped(const QList<ReleaseRow> &shipped)
{
    delete m_content;
    // Cleared at once, because the return for an empty list would otherwise leave a dangling
    // pointer for the next call to delete again.
    m_content = nullptr;
    if (shipped.isEmpty()) {
        hide();
        return;
    }
    Theme &theme = m_context.theme;
    const qsizetype count = shipped.size();
    // With 6 releases, 4 rows are shown, the hint says 6 and the link appears; with exactly 4
    // there is no link.
    const QList<ReleaseRow> shown = shipped.first(std::min<qsizetype>(count, 4));
    auto *rows = new QWidget;
    auto *column = new QVBoxLayout(rows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The last row shown ends the line, even when later releases were cut off.
    for (qsizetype i = 0; i < shown.size(); ++i)
        column->addWidget(new ShippedRow(theme, shown[i], i == shown.size() - 1));
    LinkButton *all = nullptr;
    if (count > 4) {
        all = new LinkButton(theme.area<HomeStyles>().link, tr("All releases"));
        connect(all, &QAbstractButton::clicked, this, [nav = m_context.nav] { nav.show(QStringLiteral("roadmap")); });
    }
    const QString hint = (count == 1 ? tr("%1 release") : tr("%1 releases")).arg(count);
    m_content = new Panel(theme, tr("Shipped"), hint, all, rows);
    layout()->addWidget(m_content);
    show();
}

} // namespace Homes::Delivery
