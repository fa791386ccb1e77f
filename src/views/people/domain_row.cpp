/*
 * Shows who may join by email domain, with a switch beside the text. The row builds its labels
 * once and colours them in applyStyle(), which runs at the end of construction and again on each
 * palette change. The switch is handed out through switchButton(); the row itself does not act on
 * it.
 */
#include "views/people/domain_row.h"

#include "views/controls/label_p.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/switch_button.h"
#include "views/theme/fonts.h"
#include "views/theme/tokens.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

using Color::Token;

// The switch takes its label from the headline, so m_headline must stay declared before m_switch:
// members are built in the order of declaration.
DomainRow::DomainRow(const Tokens &colors, const QString &domain, bool boxed, QWidget *parent)
    : QWidget(parent)
    , m_colors(colors)
    , m_boxed(boxed)
    , m_headline(plainLabel(tr("Anyone with an @%1 email can join").arg(domain), this))
    , m_detail(plainLabel(tr("They find it when they sign up. Everyone else needs an invite."), this))
    , m_switch(new SwitchButton(colors, m_headline->text(), this))
{
    auto *row = new QHBoxLayout(this);
    const int padding = boxed ? 14 : 0;
    row->setContentsMargins(padding, padding, padding, padding);
    row->setSpacing(12);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_detail->setWordWrap(true);
    texts->addWidget(m_headline);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    applyStyle();
}

QString DomainRow::headline() const
{
    return m_headline->text();
}

void DomainRow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void DomainRow::applyStyle()
{
    dressLabel(m_headline, Fonts::system(13.5, QFont::Medium), m_colors[Token::ink]);
    dressLabel(m_detail, Fonts::system(12.5), m_colors[Token::muted]);
    // The frame reads its colour while painting, so it needs a repaint to follow.
    update();
}

void DomainRow::paintEvent(QPaintEvent *)
{
    if (!m_boxed)
        return;
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()), {{}, m_colors[Token::line], 12});
}
