/*
 * Shows one workspace the user may join and reports a click on its button. The texts are worked
 * out once in the constructor; later only colours and the button's state change. The row starts no
 * joining itself: the owner handles joinClicked and passes the id in progress back through
 * setJoining.
 */
#include "views/welcome/join_row.h"

#include "core/account/address_rules.h"
#include "core/account/initials.h"
#include "views/controls/initials_tile.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/tile_p.h"
#include "views/layouts/trailing_or_below.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

using Color::Token;

namespace {

constexpr int logoSize = 44;
// A share of the tile's side, not a pixel size: 14.08 / 44 = 0.32.
constexpr qreal initialsFont = 14.08 / logoSize;

} // namespace

JoinRow::JoinRow(const Styles &styles, ImageCache *images, const People::Joinable &workspace, const QString &email,
                 QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_workspace(workspace)
    , m_name(plainLabel(workspace.name))
    , m_detail(plainLabel(detail(workspace, email)))
    , m_join(new PushButton(styles.limeSmall, tr("Join")))
{
    // The 58 equals the logo's 44 plus the 14 of spacing after it, which is where the texts begin,
    // so that a button moved below lines up with them. Change these numbers together.
    auto *rowLayout = new TrailingOrBelow(14, 220, Qt::AlignVCenter, 12, 58, this);
    rowLayout->setContentsMargins(16, 16, 16, 16);

    auto *main = new QWidget;
    auto *mainLayout = new QHBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(14);
    auto *logo = new QWidget;
    // A workspace without a logo passes an empty URL, and the initials tile is handed over to
    // stand in its place. Color::token also answers brand for names it does not know, so whether
    // the stored text really contains "brand" is passed separately.
    fillTile(logo, styles.tile, images, workspace.logo().value_or(QUrl()), logoSize,
             new InitialsTile(styles.tile, People::initials(workspace.name), Color::token(workspace.color),
                              workspace.color.contains(QLatin1String("brand")), initialsFont, logoSize));
    mainLayout->addWidget(logo, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name->setWordWrap(true);
    m_detail->setWordWrap(true);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    mainLayout->addLayout(texts, 1);
    rowLayout->addWidget(main);
    rowLayout->addWidget(m_join);
    // Sends the row's own copy of the workspace, which stays valid after the constructor's
    // argument is gone.
    connect(m_join, &QAbstractButton::clicked, this, [this] { Q_EMIT joinClicked(m_workspace); });
    applyStyle();
}

// An invite from Ada to a workspace with one member reads "Ada invited you · 1 member"; without an
// inviter the lead is "You're invited". Any other value of via names the domain taken from the
// email. Only a count of exactly 1 takes the singular, so 0 reads "0 members".
QString JoinRow::detail(const People::Joinable &workspace, const QString &email)
{
    QString lead;
    if (workspace.via == QLatin1String("invite"))
        lead = workspace.invited_by ? tr("%1 invited you").arg(*workspace.invited_by) : tr("You're invited");
    else
        lead = tr("Open to everyone at @%1").arg(People::companyDomain(email).value_or(QString()));
    const QString count = workspace.members == 1 ? tr("%1 member").arg(workspace.members)
                                                 : tr("%1 members").arg(workspace.members);
    return lead + QStringLiteral(" · ") + count;
}

QString JoinRow::detailText() const
{
    return m_detail->text();
}

// Meant to be called on each row with the same value. With "a" being joined, row "a" is busy and
// disabled while row "b" is only disabled. An empty optional equals no id, so it clears the busy
// state and enables the button again.
void JoinRow::setJoining(const std::optional<QString> &joining)
{
    m_join->setBusy(joining == m_workspace.workspace_id);
    m_join->setEnabled(!joining);
}

void JoinRow::changeEvent(QEvent *event)
{
    // The labels were given their colours by applyStyle, so they need it again after a change of
    // appearance; the frame reads its colours at each paint.
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void JoinRow::applyStyle()
{
    dressLabel(m_name, Fonts::system(15, QFont::DemiBold), m_styles.colors[Token::ink]);
    dressLabel(m_detail, Fonts::system(12.5), m_styles.colors[Token::muted]);
}

void JoinRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Painted on the row itself, so the logo, texts and button appear on top of the panel fill.
    RoundedFrame::paint(painter, QRectF(rect()), {m_styles.colors[Token::panel], m_styles.colors[Token::lineStrong], 12});
}
