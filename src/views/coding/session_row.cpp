/*
 * Builds one clickable line for a coding session and tints it while the mouse is over it. Texts,
 * colours and the pull-request link are worked out once, in the constructor, so a changed session
 * needs a new row; later only the hover flag changes. The same labels take part in two
 * arrangements of one FirstFit, which chooses between them by width. A left click on the row emits
 * the session's file id, while the link button opens the browser by itself.
 */
#include "views/coding/session_row.h"

#include "core/coding/coding_rules.h"
#include "views/coding/coding_style.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
#include "views/layouts/first_fit.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

SessionRow::SessionRow(const Styles &styles, const CodeSession &session, const std::optional<QString> &provider,
                       const QString &who, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_fileId(session.fileId)
{
    const CodingStyle s = CodingStyle::build(styles.colors);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    auto *key = styledLabel(session.storyKey, s.keyMono, s.ink);
    auto *title = new ElidingLabel;
    title->setText(session.title);
    dressLabel(title, s.body, s.ink);
    title->setMinimumWidth(120);
    // Ignored keeps the length of the title from claiming width; the minimum of 120 is the floor
    // it can be squeezed to.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Asking and failed stand out; any other status, even one not known here, falls through to
    // muted.
    const QColor statusColor = session.status == QLatin1String("asking") ? s.amber
        : session.status == QLatin1String("failed")                       ? s.red
                                                                          : s.muted;
    m_status = styledLabel(CodingRules::rowStatus(session, provider), s.small, statusColor);
    m_meta = styledLabel(tr("%1 · %2 · %3 credits").arg(who, session.duration(now), QLocale().toString(session.spentCredits)),
                         s.small, s.muted);

    // Key, title, status and meta on one line while the title keeps 120 of its own,
    // else status and meta under key and title.
    auto *texts = new QWidget;
    // Covers the child labels too, so presses and releases on the texts reach the row and
    // mouseReleaseEvent() sees them.
    texts->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_texts = new FirstFit(texts);
    using Sizing = FirstFit::Sizing;
    auto *oneLine = new QHBoxLayout;
    oneLine->setSpacing(12);
    oneLine->addItem(m_texts->use(key));
    oneLine->addItem(m_texts->use(title, Sizing::Least));
    oneLine->addItem(m_texts->use(m_status, Sizing::Whole));
    oneLine->addItem(m_texts->use(m_meta, Sizing::Whole));
    m_texts->addArrangement(oneLine);
    auto *twoLines = new QVBoxLayout;
    twoLines->setSpacing(2);
    auto *first = new QHBoxLayout;
    first->setSpacing(12);
    first->addItem(m_texts->use(key));
    first->addItem(m_texts->use(title, Sizing::NoIdealWidth));
    twoLines->addLayout(first);
    auto *second = new QHBoxLayout;
    second->setSpacing(8);
    second->addItem(m_texts->use(m_status));
    second->addItem(m_texts->use(m_meta));
    second->addStretch(1);
    twoLines->addLayout(second);
    m_texts->addArrangement(twoLines);
    row->addWidget(texts, 1);
    // Without a usable address no button is made and m_link stays null, which link() passes on to
    // its callers.
    if (const std::optional<QUrl> address = CodingRules::webLink(session.prUrl)) {
        m_link = new QToolButton;
        m_link->setAutoRaise(true);
        m_link->setIcon(Icon::symbol(session.status == QLatin1String("pr_open") ? QStringLiteral("arrow.triangle.pull")
                                                                                 : QStringLiteral("arrow.up.right.square"),
                                     s.muted, 12));
        m_link->setToolTip(tr("Open on %1").arg(CodeBox::hostName(provider)));
        connect(m_link, &QToolButton::clicked, this, [url = *address] { QDesktopServices::openUrl(url); });
        row->addWidget(m_link);
    }
}

// The number follows the order of the addArrangement() calls in the constructor, so swapping those
// two would swap its meaning.
int SessionRow::arrangement() const
{
    return m_texts->choice(m_texts->geometry().width());
}

QString SessionRow::statusText() const
{
    return m_status->text();
}

QString SessionRow::metaText() const
{
    return m_meta->text();
}

void SessionRow::enterEvent(QEnterEvent *event)
{
    m_hover = true;
    update();
    QWidget::enterEvent(event);
}

void SessionRow::leaveEvent(QEvent *event)
{
    m_hover = false;
    update();
    QWidget::leaveEvent(event);
}

void SessionRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed, even when the mouse has moved off it;
    // the rect test lets a user cancel by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT openRequested(m_fileId);
    QWidget::mouseReleaseEvent(event);
}

void SessionRow::paintEvent(QPaintEvent *)
{
    if (!m_hover)
        return;
    QPainter painter(this);
    // The colours are read again on each paint, so the Styles object must outlive the row.
    painter.fillRect(rect(), Color::faded(CodingStyle::build(m_styles.colors).hover, 0.6));
}
