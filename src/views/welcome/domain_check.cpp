/*
 * A checkable button made of child labels: a box drawn as a pixmap and two lines of text, with the
 * button itself painting only the frame around them. The checked state lives in QAbstractButton,
 * and applyStyle copies it into the box. It runs at construction, on each toggle and on a palette
 * change.
 */
#include "views/welcome/domain_check.h"

#include "views/controls/labels.h"
#include "views/controls/rounded_frame.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPainter>

using Color::Token;

namespace {

constexpr int boxSize = 16;
// Shared by the frame and the focus ring, so both follow the same corners.
constexpr qreal checkRadius = 12;

} // namespace

DomainCheck::DomainCheck(const Tokens &colors, const QString &domain, QWidget *parent)
    : PaintedButton(parent)
    , m_colors(colors)
    , m_box(new QLabel)
    , m_headline(plainLabel(tr("Let anyone with an @%1 email join").arg(domain)))
    , m_detail(plainLabel(tr("Colleagues find it as soon as they sign up, no invite needed.")))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The labels are created without a parent. This layout is installed on the button and makes
    // them its children, so they are deleted with it.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(12);
    m_box->setFixedSize(boxSize, boxSize);
    // Keeps the box beside the headline when the texts wrap onto more lines.
    row->addWidget(m_box, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_headline->setWordWrap(true);
    m_detail->setWordWrap(true);
    texts->addWidget(m_headline);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    // toggled also fires when code calls setChecked, so the box follows changes that did not come
    // from a click.
    connect(this, &QAbstractButton::toggled, this, &DomainCheck::applyStyle);
    applyStyle();
}

QString DomainCheck::headline() const
{
    return m_headline->text();
}

FocusRing DomainCheck::focusRing() const
{
    return {m_colors[Token::brandText], 2, checkRadius};
}

void DomainCheck::changeEvent(QEvent *event)
{
    // Theme rebuilds its colours before it sets the application's palette, so m_colors already
    // gives the new ones when this event arrives.
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    PaintedButton::changeEvent(event);
}

void DomainCheck::applyStyle()
{
    const bool on = isChecked();
    // The colour is baked into the pixmap, so a repaint alone would not update it; it has to be
    // made again.
    m_box->setPixmap(Icon::symbol(on ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                  m_colors[on ? Token::brandText : Token::muted], boxSize)
                         .pixmap(boxSize, boxSize));
    // On a button a label would take the button's text colour: each line keeps its own.
    onButton(m_headline, Fonts::system(13.5, QFont::Medium), m_colors[Token::ink]);
    onButton(m_detail, Fonts::system(12.5), m_colors[Token::muted]);
}

void DomainCheck::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The fill is left empty and only the outline gets a colour. The labels are child widgets and
    // draw themselves above it.
    RoundedFrame::paint(painter, QRectF(rect()), {{}, m_colors[Token::lineStrong], checkRadius});
}
