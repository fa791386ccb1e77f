#include "app/placeholder.h"

#include "views/style/styles.h"
#include "views/theme/label_p.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

Placeholder::Placeholder(const PlaceholderStyle &style, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_title(plainLabel(title))
    , m_text(plainLabel(text))
{
    m_title->setAlignment(Qt::AlignHCenter);
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    m_text->setMaximumWidth(m_style.maxWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    layout->setSpacing(m_style.spacing);
    layout->addStretch(1);
    layout->addWidget(m_title, 0, Qt::AlignHCenter);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    applyStyle();
}

QString Placeholder::title() const
{
    return m_title->text();
}

QString Placeholder::text() const
{
    return m_text->text();
}

void Placeholder::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.background);
}

void Placeholder::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void Placeholder::applyStyle()
{
    dressLabel(m_title, m_style.titleFont, m_style.title);
    dressLabel(m_text, m_style.textFont, m_style.text);
    update();
}
