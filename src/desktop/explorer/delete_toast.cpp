#include "desktop/explorer/delete_toast.h"

#include "desktop/desk_paint_p.h"
#include "desktop/explorer/explorer_style.h"
#include "views/controls/hover_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>

using Color::Token;

DeleteToast::DeleteToast(const ExplorerStyle &style, QWidget *parent)
    : QWidget(parent),
      m_style(style),
      m_text(new QLabel(this)),
      m_undo(new HoverButton(style.undoButton, {}, tr("Undo"), this)),
      m_fade(new QGraphicsOpacityEffect(this)),
      m_animation(new QPropertyAnimation(m_fade, "opacity", this))
{
    const int m = style.toastMargin;
    setFixedHeight(style.toastHeight + 2 * m);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(m + style.toastInset, m, m + style.toastInset, m);
    row->setSpacing(style.toastGap);
    m_text->setFont(style.toast);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, style.colors[Token::ink]);
    m_text->setPalette(palette);
    row->addWidget(m_text, 1);
    m_undo->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_undo);
    connect(m_undo, &QAbstractButton::clicked, this, &DeleteToast::undo);

    setGraphicsEffect(m_fade);
    m_animation->setDuration(style.toastMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (m_fade->opacity() == 0)
            hide();
    });
    m_fade->setOpacity(0);
    hide();
}

void DeleteToast::present(const std::optional<QString> &name)
{
    m_animation->stop();
    if (name) {
        m_text->setText(tr("Deleted %1").arg(*name));
        show();
    }
    m_animation->setStartValue(m_fade->opacity());
    m_animation->setEndValue(name ? 1.0 : 0.0);
    m_animation->start();
}

QString DeleteToast::text() const
{
    return m_text->text();
}

void DeleteToast::paintEvent(QPaintEvent *)
{
    const ExplorerStyle &s = m_style;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF panel = QRectF(rect()).adjusted(s.toastMargin, s.toastMargin, -s.toastMargin, -s.toastMargin);
    QColor shadow(Qt::black);
    shadow.setAlphaF(s.shadowOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawPath(DeskPaint::rounded(panel.translated(0, s.shadowY).adjusted(-1, 0, 1, 1), s.toastRadius));
    painter.setBrush(s.colors[Token::panel]);
    painter.setPen(QPen(s.colors[Token::lineStrong], s.line));
    painter.drawPath(DeskPaint::rounded(panel.adjusted(0.5, 0.5, -0.5, -0.5), s.toastRadius));
}
