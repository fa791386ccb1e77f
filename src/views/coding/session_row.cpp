#include "views/coding/session_row.h"

#include "core/coding/coding_rules.h"
#include "views/coding/coding_style.h"
#include "views/controls/eliding_label.h"
#include "views/controls/label_p.h"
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
    row->addWidget(styledLabel(session.storyKey, s.keyMono, s.ink));
    auto *title = new ElidingLabel;
    title->setText(session.title);
    dressLabel(title, s.body, s.ink);
    title->setMinimumWidth(120);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    const QColor statusColor = session.status == QLatin1String("asking") ? s.amber
        : session.status == QLatin1String("failed")                       ? s.red
                                                                          : s.muted;
    m_status = styledLabel(CodingRules::rowStatus(session, provider), s.small, statusColor);
    row->addWidget(m_status);
    m_meta = styledLabel(tr("%1 · %2 · %3 credits").arg(who, session.duration(now), QLocale().toString(session.spentCredits)),
                         s.small, s.muted);
    row->addWidget(m_meta);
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
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT openRequested(m_fileId);
    QWidget::mouseReleaseEvent(event);
}

void SessionRow::paintEvent(QPaintEvent *)
{
    if (!m_hover)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Color::faded(CodingStyle::build(m_styles.colors).hover, 0.6));
}
