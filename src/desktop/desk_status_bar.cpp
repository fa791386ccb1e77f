/*
 * Paints a one-line bar with the connection, the member count, the open drafts, the documents not
 * yet sent and the drafts waiting on the user. Signals from the model, the outbox and the account
 * run refresh(), which reads everything anew and rewrites the labels. The connection part,
 * refreshLive(), also runs alone, on a change of the realtime state and each second while a retry
 * is counted down. It shows or hides the retry link as well, and passes the keyboard focus between
 * the link and the bar.
 */
#include "desktop/desk_status_bar.h"

#include "core/account/account.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "desktop/desk_styles.h"
#include "platform/hosted/realtime_client.h"
#include "views/controls/dot.h"
#include "views/controls/link_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

using Color::Token;

DeskStatusBar::DeskStatusBar(ProjectModel &model, Hosted::RealtimeClient &realtime, const Account &account,
                             const DeskStyles &styles, QWidget *parent)
    : QWidget(parent), m_model(model), m_realtime(realtime), m_account(account), m_styles(styles)
{
    setFixedHeight(styles.bar.statusHeight);
    auto *layout = new QHBoxLayout(this);
    // The top margin is as thick as the line that paintEvent() draws there, so the labels don't
    // cover it.
    layout->setContentsMargins(styles.bar.statusPaddingX, styles.line, styles.bar.statusPaddingX, 0);
    layout->setSpacing(styles.bar.statusSpacing);

    const auto label = [&](QWidget *parent) {
        auto *text = new QLabel(parent);
        text->setTextFormat(Qt::PlainText);
        text->setFont(styles.bar.status);
        QPalette palette = text->palette();
        palette.setColor(QPalette::WindowText, styles.colors[Token::muted]);
        text->setPalette(palette);
        return text;
    };
    // Hands the dot and the label back through its reference parameters and returns the widget
    // that holds them, so that both can be hidden as one.
    const auto group = [&](Dot *&dot, QLabel *&text, Token token) {
        auto *item = new QWidget(this);
        auto *row = new QHBoxLayout(item);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(styles.bar.statusDotGap);
        dot = new Dot({styles.colors[token], styles.bar.statusDot}, item);
        text = label(item);
        row->addWidget(dot);
        row->addWidget(text);
        return item;
    };

    layout->addWidget(group(m_liveDot, m_live, Token::muted));
    m_retry = new LinkButton(styles.bar.retry, tr("Retry now"), this);
    m_retry->hide();
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_realtime.reconnect(); });
    layout->addWidget(m_retry);
    m_members = label(this);
    layout->addWidget(m_members);
    m_drafts = label(this);
    layout->addWidget(m_drafts);
    m_unsent = label(this);
    layout->addWidget(m_unsent);
    layout->addStretch(1);
    // Kept only in a local, because its colour doesn't change later as the live dot's does; its
    // parent widget owns it.
    Dot *waitingDot = nullptr;
    m_waitingItem = group(waitingDot, m_waiting, Token::stAmber);
    layout->addWidget(m_waitingItem);

    connect(&model, &ProjectModel::loadedChanged, this, &DeskStatusBar::refresh);
    connect(&model, &ProjectModel::joinedChanged, this, &DeskStatusBar::refresh);
    connect(&model, &ProjectModel::filesChanged, this, &DeskStatusBar::refresh);
    connect(&model, &ProjectModel::versionsChanged, this, &DeskStatusBar::refresh);
    connect(&ProjectEdits::of(model).outbox(), &Outbox::pendingChanged, this, &DeskStatusBar::refresh);
    connect(&account, &Account::projectsChanged, this, &DeskStatusBar::refresh);
    connect(&realtime, &Hosted::RealtimeClient::stateChanged, this, &DeskStatusBar::refreshLive);
    // Only the interval is set here; refreshLive() starts and stops the timer.
    m_countdown.setInterval(std::chrono::seconds(1));
    connect(&m_countdown, &QTimer::timeout, this, &DeskStatusBar::refreshLive);
    // Comes last, since it writes to each of the labels made above.
    refresh();
}

QString DeskStatusBar::liveText() const
{
    return m_live->text();
}

QString DeskStatusBar::membersText() const
{
    return m_members->text();
}

QString DeskStatusBar::draftsText() const
{
    return m_drafts->text();
}

QString DeskStatusBar::unsentText() const
{
    // isHidden() tells whether the label itself was hidden, so the text is right even while the
    // window isn't on screen, when isVisible() would be false.
    return m_unsent->isHidden() ? QString() : m_unsent->text();
}

QString DeskStatusBar::waitingText() const
{
    return m_waitingItem->isHidden() ? QString() : m_waiting->text();
}

void DeskStatusBar::refreshLive()
{
    // Live only while changes reach the desk: loaded, and the project channel joined.
    const bool live = m_model.loaded() && m_model.joined();
    // Asked only when not live, so a live desk shows neither the countdown nor the link.
    const std::optional<std::chrono::milliseconds> wait = live ? std::nullopt : m_realtime.retryIn();
    m_liveDot->setColor(m_styles.colors[live ? Token::stGreen : Token::muted]);
    if (live) {
        m_live->setText(tr("Live"));
    } else if (wait) {
        // Rounded up and never below 1: 1200 ms gives 2199 / 1000 = 2, and 0 ms gives 0, raised to
        // 1.
        const auto seconds = std::max<qint64>(1, (wait->count() + 999) / 1000);
        m_live->setText(tr("Offline \u00B7 retrying in %1 s").arg(seconds));
    } else {
        m_live->setText(tr("Connecting\u2026"));
    }
    setAccessibleName(m_live->text());
    // Acts only when the link has to appear or go, so the ticks in between leave the focus alone.
    if (wait && m_retry->isHidden()) {
        m_retry->show();
        // Pressed from here and failed again: the keyboard is back on it.
        if (hasFocus())
            m_retry->setFocus(m_retryRinged ? Qt::TabFocusReason : Qt::OtherFocusReason);
    } else if (!wait && !m_retry->isHidden()) {
        // Pressed, it goes while the socket connects: the keyboard waits in the bar, where Tab
        // and Shift+Tab go on from, rather than moving to some other control.
        if (m_retry->hasFocus()) {
            // Read before the bar takes the focus, while the link can still tell whether it shows
            // its ring. When the link returns, this picks the focus reason, so the ring comes back
            // only if it was there.
            m_retryRinged = static_cast<LinkButton *>(m_retry)->showsFocus();
            setFocus(Qt::OtherFocusReason);
        }
        m_retry->hide();
    }
    // A running timer isn't started again: that would begin its second anew, and frequent
    // refreshes could hold back the tick.
    if (!wait)
        m_countdown.stop();
    else if (!m_countdown.isActive())
        m_countdown.start();
}

void DeskStatusBar::refresh()
{
    refreshLive();
    const qsizetype members = memberCount();
    m_members->setText(members == 1 ? tr("1 member") : tr("%1 members").arg(members));
    const auto [open, waiting] = m_model.draftCounts();
    m_drafts->setText(open == 1 ? tr("1 draft open") : tr("%1 drafts open").arg(open));
    const qsizetype unsent = ProjectEdits::of(m_model).outbox().storedTops().size();
    // Written even for 0, when the label is hidden and unsentText() returns an empty string.
    m_unsent->setText(unsent == 1 ? tr("1 document not saved yet") : tr("%1 documents not saved yet").arg(unsent));
    m_unsent->setVisible(unsent > 0);

    m_waiting->setText(waiting == 1 ? tr("1 draft waiting on you") : tr("%1 drafts waiting on you").arg(waiting));
    m_waitingItem->setVisible(waiting > 0);
}

qsizetype DeskStatusBar::memberCount() const
{
    // The model's row is the one the desk opened with; the account's is reloaded.
    const QString id = m_model.project().id;
    for (const Project &project : m_account.projects()) {
        if (project.id == id)
            return project.members.size();
    }
    // Used when the account's list doesn't contain the project.
    return m_model.project().members.size();
}

void DeskStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The background goes first, since it covers the whole bar and would paint over the line.
    painter.fillRect(rect(), m_styles.colors[Token::side]);
    painter.fillRect(QRect(0, 0, width(), m_styles.line), m_styles.colors[Token::line]);
}
