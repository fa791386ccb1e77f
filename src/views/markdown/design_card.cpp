/*
 * Stacks a web frame over a coloured bar and draws one rounded outline around both. The
 * constructor only builds the widgets; showEvent gives the frame an embed address derived from the
 * stored URL, while the button opens that URL itself. The styles are held by reference and read
 * again on each paint, so they must outlive the card.
 */
#include "views/markdown/design_card.h"

#include "core/markdown/design_link.h"
#include "core/markdown/links.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/markdown/fill_p.h"
#include "views/markdown/markdown_styles.h"
#include "views/previews/web_frame.h"
#include "views/theme/icon.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using Color::Token;

DesignCard::DesignCard(const QUrl &url, const MarkdownStyles &styles, QWidget *parent)
    : QWidget(parent)
    , m_url(url)
    , m_styles(styles)
    , m_frame(new WebFrame(this))
{
    auto *column = new QVBoxLayout(this);
    // Children paint over their parent, so this pixel on each side leaves room for the outline
    // drawn in paintEvent.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    m_frame->setFixedHeight(styles.cardFrameHeight);
    column->addWidget(m_frame);

    auto *bar = new Fill(styles.cardBar, 0, this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(styles.cardPaddingX, styles.cardPaddingY, styles.cardPaddingX, styles.cardPaddingY);
    row->setSpacing(styles.cardIconGap);
    auto *icon = new QLabel(bar);
    icon->setPixmap(Icon::symbol(QStringLiteral("square.on.square"), styles.colors[Token::ink], styles.cardIcon)
                        .pixmap(styles.cardIcon, styles.cardIcon));
    row->addWidget(icon);
    auto *label = new QLabel(tr("Figma design"), bar);
    label->setFont(styles.cardFont);
    row->addWidget(label);
    row->addStretch(1);
    auto *open = new PushButton(styles.cardButton, tr("Open in Figma"), bar);
    // The design as written, query and fragment included; only web addresses open.
    open->setEnabled(Markdown::opens(url));
    // Reads the card's own copy, since the constructor's reference may be gone by the time of a
    // click.
    connect(open, &PushButton::clicked, this, [this] {
        if (Markdown::opens(m_url))
            QDesktopServices::openUrl(m_url);
    });
    row->addWidget(open);
    column->addWidget(bar);
}

void DesignCard::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs at every show event, so a card hidden and shown again hands the frame its address
    // again.
    m_frame->setSource(WebFrame::Source::url(DesignLink::embed(m_url)));
}

void DesignCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()), {{}, m_styles.cardOutline, m_styles.cardRadius});
}
