/*
 * Paints a small notice card and fades it in and out through one opacity effect and one animation.
 * setNotice stores the notice before it starts a fade, because the handler of the finished
 * animation looks at the stored value to decide whether to hide the widget. The sizes include the
 * strip for the shadow on each side, so layout and painting have to use the same margin.
 */
#include "views/homes/qa/toast.h"

#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/theme/theme.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace Homes::Qa {

using Color::Token;

Toast::Toast(Theme &theme, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_title(new Text(theme, theme.area<HomeStyles>().bodyStrong, Token::ink))
    , m_detail(new Text(theme, theme.area<HomeStyles>().note, Token::muted))
    , m_opacity(new QGraphicsOpacityEffect(this))
    , m_fade(new QPropertyAnimation(m_opacity, "opacity", this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(shadow + 14, shadow + 11, shadow + 14, shadow + 11);
    column->setSpacing(2);
    m_title->setWrapping();
    m_detail->setWrapping();
    column->addWidget(m_title);
    column->addWidget(m_detail);
    m_opacity->setOpacity(0);
    setGraphicsEffect(m_opacity);
    m_fade->setDuration(200);
    // Hiding needs both the end of a fade and an empty notice. A notice set during the fade-out
    // stops the animation, which doesn't emit finished, so the card stays.
    connect(m_fade, &QPropertyAnimation::finished, this, [this] {
        if (!m_notice)
            hide();
    });
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    hide();
}

void Toast::setNotice(const std::optional<ToastNotice> &notice)
{
    m_notice = notice;
    if (!notice) {
        fade(0);
        return;
    }
    m_title->setText(notice->title);
    m_detail->setText(notice->detail.value_or(QString()));
    m_detail->setVisible(notice->detail.has_value());
    if (!isVisible()) {
        show();
        raise();
    }
    fade(1);
}

void Toast::fade(qreal to)
{
    // Starts from the opacity reached so far: a notice set at 0.4 on the way out fades from 0.4 to
    // 1 without a jump.
    m_fade->stop();
    m_fade->setStartValue(m_opacity->opacity());
    m_fade->setEndValue(to);
    m_fade->start();
}

bool Toast::hasHeightForWidth() const
{
    return true;
}

int Toast::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

QSize Toast::sizeHint() const
{
    const int width = maxWidth + 2 * shadow;
    return {width, heightForWidth(width)};
}

void Toast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    const QRectF card = QRectF(rect()).adjusted(shadow, shadow, -shadow, -shadow);
    // A soft shadow, 2 down: rings of fading black standing in for a blur of 8.
    painter.setPen(Qt::NoPen);
    // The factors 1 to 8 average 4.5, so the unrounded alphas add up to 255 * 0.08 = 20.4. Ring 8,
    // moved 2 down, just reaches the 10 of room.
    for (int ring = 8; ring > 0; --ring) {
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.08 / 8 * (9 - ring) / 4.5)));
        painter.drawRoundedRect(card.translated(0, 2).adjusted(-ring, -ring, ring, ring), 8 + ring, 8 + ring);
    }
    painter.setPen(QPen(colors[Token::line], 1));
    painter.setBrush(colors[Token::panel]);
    painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

} // namespace Homes::Qa
