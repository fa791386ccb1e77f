/*
 * Stacks an optional symbol, a title and a text in one vertical layout, between two stretches that
 * keep the group centred vertically. Buttons added later go in before the closing stretch, so they
 * join that group. The background is painted from a style held by reference, so the style must
 * outlive the pane.
 */
#include "views/controls/pane_placeholder.h"

#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/push_button.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

PanePlaceholder::PanePlaceholder(const StateStyle &style, const QString &title, const QString &text, QWidget *parent,
                                 const QString &symbol)
    : QWidget(parent), m_style(style), m_title(title), m_layout(new QVBoxLayout(this))
{
    setAccessibleName(title);
    QVBoxLayout *layout = m_layout;
    layout->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    layout->setSpacing(style.spacing);
    layout->addStretch(1);
    const auto add = [&](const QString &value, const QFont &font, const QColor &color) {
        QLabel *label = wrappedLabel(value, font, color, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    };
    if (!symbol.isEmpty()) {
        auto *image = new QLabel(this);
        image->setPixmap(Icon::symbol(symbol, style.message, style.symbolSize).pixmap(style.symbolSize));
        image->setAlignment(Qt::AlignCenter);
        layout->addWidget(image);
    }
    add(title, style.titleFont, style.title);
    add(text, style.messageFont, style.message);
    layout->addStretch(1);
    setMinimumWidth(0);
    // The ignored width hint keeps a long title or text from forcing the pane wider; the labels
    // wrap instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
}

PushButton *PanePlaceholder::addButton(const PushButtonStyle &style, const QString &text)
{
    auto *button = new PushButton(style, text, this);
    // The last item is the closing stretch. Without a symbol the layout holds stretch, title,
    // text, stretch, so the first button goes in at index 3 and a second one at 4, below it.
    m_layout->insertWidget(m_layout->count() - 1, button, 0, Qt::AlignHCenter);
    return button;
}

void PanePlaceholder::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.background);
}
