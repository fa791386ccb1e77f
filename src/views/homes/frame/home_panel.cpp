/*
 * Frames a block of content as a card whose header rearranges itself to the width. The constructor
 * hands FirstFit three arrangements built from the same title, hint and control, and FirstFit
 * chooses among them. The content sits below in m_body, where setContentOutset() can swap its
 * layout item for one that reaches further out. The card is painted by hand, so a change of
 * appearance has to trigger a repaint.
 */
#include "views/homes/frame/home_panel.h"

#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/first_fit.h"
#include "views/layouts/outset_item.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace Homes {

using Color::Token;

Panel::Panel(Theme &theme, const QString &title, const std::optional<QString> &hint, QWidget *action,
             QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_body(new QVBoxLayout)
    , m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header is at least 44 tall, its arrangement centred in that height.
    auto *header = new QWidget(this);
    header->setMinimumHeight(44);
    auto *frame = new QVBoxLayout(header);
    frame->setContentsMargins(16, 12, 16, 6);
    auto *arranged = new QWidget;
    m_header = new FirstFit(arranged);
    frame->addWidget(arranged, 0, Qt::AlignVCenter);
    auto *titleText = new Text(theme, theme.area<HomeStyles>().panelTitle, Token::ink, title);
    titleText->setWrapping();
    Text *hintText = nullptr;
    if (hint) {
        hintText = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, *hint);
        hintText->setWrapping(2);
        m_hint = hintText;
    }
    using Sizing = FirstFit::Sizing;
    const auto addAction = [&](QBoxLayout *row) {
        if (action)
            row->addItem(m_header->use(action));
    };

    auto *oneRow = new QHBoxLayout;
    oneRow->setSpacing(8);
    // A layout item belongs to one layout, so each arrangement asks use() for its own item for the
    // same widget.
    oneRow->addItem(m_header->use(titleText, Sizing::Whole));
    if (hintText)
        oneRow->addItem(m_header->use(hintText, Sizing::Whole));
    oneRow->addStretch(1);
    addAction(oneRow);
    // The order of these calls matters: it sets both which arrangement is tried first and the
    // number headerArrangement() returns.
    m_header->addArrangement(oneRow);

    auto *twoLines = new QVBoxLayout;
    twoLines->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addItem(m_header->use(titleText, Sizing::Whole));
    row->addStretch(1);
    addAction(row);
    twoLines->addLayout(row);
    if (hintText)
        twoLines->addItem(m_header->use(hintText, Sizing::NoIdealWidth));
    m_header->addArrangement(twoLines);

    auto *stacked = new QVBoxLayout;
    stacked->setSpacing(6);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addItem(m_header->use(titleText, Sizing::NoIdealWidth));
    if (hintText)
        texts->addItem(m_header->use(hintText, Sizing::NoIdealWidth));
    stacked->addLayout(texts);
    if (action) {
        QLayoutItem *control = m_header->use(action);
        // Keeps the control at its own width instead of stretching it across the header.
        control->setAlignment(Qt::AlignLeft);
        stacked->addItem(control);
    }
    m_header->addArrangement(stacked);
    column->addWidget(header);

    // The side margins equal the header's, so the content lines up with the title.
    m_body->setContentsMargins(16, 0, 16, 16);
    m_body->setSpacing(0);
    m_body->addWidget(content);
    column->addLayout(m_body);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

int Panel::headerArrangement() const
{
    return m_header->choice(m_header->geometry().width());
}

void Panel::setHint(const QString &hint)
{
    // A panel made without a hint has no label in its arrangements, so there is nothing to change.
    if (!m_hint || m_hint->text() == hint)
        return;
    m_hint->setText(hint);
    // A hint of another length may call for another arrangement.
    m_header->invalidate();
}

QString Panel::hint() const
{
    return m_hint ? m_hint->text() : QString();
}

void Panel::setContentOutset(int outset)
{
    // takeAt() hands over the layout item, which must be deleted here; the content widget itself
    // lives on and goes into the new item. With an outset of 10 it starts 6 from the panel's edge
    // instead of 16.
    delete m_body->takeAt(m_body->indexOf(m_content));
    m_body->addItem(new OutsetItem(m_content, QMargins(outset, 0, outset, 0)));
}

void Panel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    // A pen 1 wide is centred on its path, so the half-pixel inset puts the border on whole pixels
    // inside the widget; without it the outer half would be clipped.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(colors[Token::line], 1));
    painter.setBrush(colors[Token::panel]);
    painter.drawRoundedRect(frame, 12, 12);
}

} // namespace Homes
