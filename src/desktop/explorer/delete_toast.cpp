/*
 * Shows a notice of a deletion with an Undo button, rising and fading in, and sinking and fading
 * out again. Presenting a name or nothing starts one animation towards 1 or 0, and each of its
 * values sets opacity and height together. The position reached is kept in m_shown, which is both
 * where the next run starts and how the end of a run knows whether to hide the widget.
 */
#include "desktop/explorer/delete_toast.h"

#include "desktop/desk_paint_p.h"
#include "desktop/explorer/explorer_style.h"
#include "views/controls/eliding_label.h"
#include "views/controls/push_button.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVariantAnimation>

using Color::Token;

namespace {

//! The rounded panel with its border and shadow, in the style's margin.
class ToastPanel : public QWidget
{
public:
    ToastPanel(const ExplorerStyle &style, QWidget *parent)
        : QWidget(parent), m_style(style)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ExplorerStyle &s = m_style;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF panel = QRectF(rect()).adjusted(s.toastMargin, s.toastMargin, -s.toastMargin, -s.toastMargin);
        QColor shadow(Qt::black);
        shadow.setAlphaF(s.shadowOpacity);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        // Drawn first and slightly lower, so the panel painted over it leaves only a rim of
        // shadow, which falls in the margin around the panel.
        painter.drawPath(DeskPaint::rounded(panel.translated(0, s.shadowY).adjusted(-1, 0, 1, 1), s.toastRadius));
        painter.setBrush(s.colors[Token::panel]);
        painter.setPen(QPen(s.colors[Token::lineStrong], s.line));
        painter.drawPath(DeskPaint::rounded(panel.adjusted(0.5, 0.5, -0.5, -0.5), s.toastRadius));
    }

private:
    const ExplorerStyle &m_style;
};

int fullHeight(const ExplorerStyle &style)
{
    return style.toastHeight + 2 * style.toastMargin;
}

} // namespace

DeleteToast::DeleteToast(const ExplorerStyle &style, QWidget *parent)
    : QWidget(parent),
      m_style(style),
      m_panel(new ToastPanel(style, this)),
      m_text(new ElidingLabel({}, m_panel)),
      m_undo(new PushButton(style.undoButton, tr("Undo"), m_panel)),
      m_fade(new QGraphicsOpacityEffect(this)),
      m_animation(new QVariantAnimation(this))
{
    const int m = style.toastMargin;
    auto *row = new QHBoxLayout(m_panel);
    // The layout starts at the widget's edge, not the painted panel's, so the margin is added to
    // keep the contents inside the border.
    row->setContentsMargins(m + style.toastInset, m, m + style.toastInset, m);
    row->setSpacing(style.toastGap);
    row->addWidget(m_text, 1);
    m_undo->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_undo);
    connect(m_undo, &QAbstractButton::clicked, this, &DeleteToast::undo);
    restyle();

    setGraphicsEffect(m_fade);
    m_animation->setDuration(style.toastMs);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { place(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        // A run that ends fully shown finishes too, with m_shown at 1, and must stay visible.
        // Stopping a run midway doesn't emit finished, so an interrupted fade-out can't hide a new
        // notice.
        if (m_shown == 0)
            hide();
    });
    place(0);
    hide();
}

void DeleteToast::present(const std::optional<QString> &name)
{
    // Stopped first so the new run starts from the present position: a notice dismissed at 0.4
    // sinks from 0.4 to 0 without a jump. Without a name the old text stays while it fades.
    m_animation->stop();
    if (name) {
        m_text->setText(tr("Deleted %1").arg(*name));
        show();
    }
    m_animation->setStartValue(m_shown);
    m_animation->setEndValue(name ? 1.0 : 0.0);
    m_animation->start();
}

QString DeleteToast::text() const
{
    return m_text->text();
}

// The label and button hold copies of the font and colour, so these are set again; the panel reads
// the style as it paints and only needs a repaint.
void DeleteToast::restyle()
{
    m_text->setFont(m_style.toast);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, m_style.colors[Token::ink]);
    m_text->setPalette(palette);
    m_undo->setFont(m_style.undo);
    m_panel->update();
}

void DeleteToast::place(qreal shown)
{
    // The panel keeps its height and sits at the top, so as the height grows from the
    // bottom edge up, the panel rises with it.
    m_shown = shown;
    m_fade->setOpacity(shown);
    // With a full height of 60, a position of 0.5 gives 30, and the toast then clips the lower
    // half of its panel.
    setFixedHeight(qRound(shown * fullHeight(m_style)));
}

void DeleteToast::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_panel->setGeometry(0, 0, width(), fullHeight(m_style));
}
