/*
 * Shows the project's latest activity as a column of rows that are reused from one redraw to the
 * next. ActivityFeed::refresh() filters the model's activity down to the lines to show,
 * followRows() matches rows to them, and ActivityRow::setLine() fills each row. A row measures and
 * paints itself through the same layOut() at the same textWidth(), which keeps its height and its
 * drawn text in step. Redraws come from changes in the model and from a minute ticker that runs
 * while there are lines.
 */
#include "views/homes/frame/activity_feed.h"

#include "core/project/project_model.h"
#include "core/text/date_ago.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/layouts/followed_rows.h"
#include "views/project/project_refresh.h"
#include "views/theme/theme.h"

#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace Homes {

using Color::Token;

namespace {

// Measuring and painting share these, so a change here moves both. A row 320 wide leaves 320 - 16
// - 20 - 20 = 264 for the text and the age together.
constexpr int padX = 8;
constexpr int padY = 6;
constexpr int feedFace = 20;
constexpr int feedGap = 10;

} // namespace

ActivityRow::ActivityRow(const Context &context, QWidget *parent)
    : PaintedButton(parent)
    , m_context(context)
    , m_face(new OwnerFace(context, {}, feedFace, this))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // Reads m_link at the click instead of capturing it, because setLine() may give a reused row
    // another link.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_link)
            m_context.nav.open(*m_link);
    });
}

void ActivityRow::setLine(const Activity &line, const std::optional<QString> &link, bool fresh, const QString &age)
{
    // Compared before the members are overwritten. The age counts too: a wider age narrows the
    // text and can wrap it onto another line. Freshness and link leave the height alone.
    const bool reflow = line.who != m_line.who || line.text != m_line.text || age != m_age;
    m_line = line;
    m_link = link;
    m_fresh = fresh;
    m_age = age;
    m_face->setOwner(line.who);
    setEnabled(link.has_value());
    // Only a line that opens something shows the pointing hand.
    if (link)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    setAccessibleName(line.who + QLatin1Char(' ') + line.text);
    if (reflow)
        updateGeometry();
    // Needed even without a reflow, since the highlight may have changed on its own.
    update();
}

int ActivityRow::textWidth(int width) const
{
    const int ageWidth = QFontMetrics(m_context.theme.area<HomeStyles>().caption).horizontalAdvance(m_age);
    // The floor of 1 keeps the line width positive in a row narrower than its fixed parts: 50 wide
    // with an age of 30 would give -36.
    return qMax(1, width - 2 * padX - feedFace - 2 * feedGap - ageWidth);
}

int ActivityRow::layOut(QTextLayout &layout, int width) const
{
    const Tokens &colors = m_context.theme.styles().colors;
    layout.setText(m_line.who + QLatin1Char(' ') + m_line.text);
    layout.setFont(m_context.theme.area<HomeStyles>().body);
    QTextCharFormat who;
    who.setFont(m_context.theme.area<HomeStyles>().bodyStrong);
    who.setForeground(colors[Token::ink]);
    QTextCharFormat rest;
    rest.setForeground(colors[Token::text2]);
    // The second range starts at the space after the author, hence the + 1: "Ann" and "left" give
    // 0 to 3 and 3 to 8, the whole string.
    layout.setFormats({{0, int(m_line.who.size()), who}, {int(m_line.who.size()), int(m_line.text.size()) + 1, rest}});
    QTextOption option;
    // A word longer than the line is broken, so it can't run into the age.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    // Rounded up so that a fractional height doesn't cut the last line.
    return qCeil(y);
}

bool ActivityRow::hasHeightForWidth() const
{
    return true;
}

int ActivityRow::heightForWidth(int width) const
{
    QTextLayout layout;
    const int text = layOut(layout, textWidth(width));
    // The 1 matches paintEvent(), which draws the age one pixel below the padding. With a text of
    // 34 and an age of 15 the row is 34 + 12 = 46 tall.
    const int age = QFontMetrics(m_context.theme.area<HomeStyles>().caption).height() + 1;
    return std::max({feedFace, text, age}) + 2 * padY;
}

QSize ActivityRow::sizeHint() const
{
    return {320, heightForWidth(320)};
}

void ActivityRow::resizeEvent(QResizeEvent *event)
{
    PaintedButton::resizeEvent(event);
    m_face->move(padX, padY);
}

void ActivityRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    if (m_fresh) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::brandSoft]);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    QTextLayout layout;
    layOut(layout, textWidth(width()));
    layout.draw(&painter, QPointF(padX + feedFace + feedGap, padY));
    painter.setFont(m_context.theme.area<HomeStyles>().caption);
    painter.setPen(colors[Token::muted]);
    const QFontMetrics metrics(m_context.theme.area<HomeStyles>().caption);
    painter.drawText(QRect(width() - padX - metrics.horizontalAdvance(m_age), padY + 1, metrics.horizontalAdvance(m_age),
                           metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, m_age);
}

ActivityFeed::ActivityFeed(const Context &context, int limit, bool agentOnly, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_limit(limit)
    , m_agentOnly(agentOnly)
    , m_column(new QVBoxLayout(this))
    , m_empty(new EmptyNote(context.theme, tr("Nothing yet.")))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(2);
    // The note stays at index 0 of the column, so the rows begin at index 1, as refresh() tells
    // followRows().
    m_column->addWidget(m_empty);
    m_ticker.setInterval(60 * 1000);
    connect(&m_ticker, &QTimer::timeout, this, &ActivityFeed::refresh);
    // Files are followed as well because a line's link depends on its file still being there.
    m_refresh = new ProjectRefresh(context.model, {ProjectChanges::Kind::Activity | ProjectChanges::Kind::Files},
                                   [this](const FileChanges &) { refresh(); }, this);
    connect(&context.theme, &Theme::appearanceChanged, this, [this] {
        for (ActivityRow *row : std::as_const(m_rows))
            row->update();
    });
    // Comes after m_refresh is set, because refresh() uses it at once.
    refresh();
}

QList<ActivityRow *> ActivityFeed::rows() const
{
    QList<ActivityRow *> result;
    for (int i = 0; i < m_column->count(); ++i) {
        if (auto *row = qobject_cast<ActivityRow *>(m_column->itemAt(i)->widget()))
            result.append(row);
    }
    return result;
}

bool ActivityFeed::isEmptyShown() const
{
    return !m_empty->isHidden();
}

void ActivityFeed::refresh()
{
    m_refresh->drop();
    QList<Activity> lines;
    for (const Activity &line : m_context.model.activity()) {
        // Lines the agent filter skips don't count towards the limit.
        if (lines.size() >= m_limit)
            break;
        if (!m_agentOnly || line.who == QLatin1String("Vantoly"))
            lines.append(line);
    }
    const QDateTime now = m_context.now();
    const auto show = [&](ActivityRow *row, const Activity &line) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(line.at));
        std::optional<QString> link;
        if (line.fileId && m_context.model.files().contains(*line.fileId))
            link = line.fileId;
        // Fresh ends at exactly one minute: 59,999 ms is fresh, 60,000 is not. A time ahead of the
        // clock gives a negative difference and counts as fresh.
        row->setLine(line, link, at.msecsTo(now) < 60 * 1000, Date::ago(at, now));
        return true;
    };
    followRows(*m_column, m_rows, lines, [&](const Activity &line) {
        auto *row = new ActivityRow(m_context, this);
        show(row, line);
        return row;
    }, show, {.from = 1});
    m_empty->setVisible(lines.isEmpty());
    // The minute counts from the last redraw.
    if (!lines.isEmpty())
        m_ticker.start();
    else
        m_ticker.stop();
}

} // namespace Homes
