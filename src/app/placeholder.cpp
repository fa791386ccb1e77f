/*
 * Shows a title above a wrapping message, centred on a plain background. The constructor lays out
 * the two labels, and applyStyle() gives them fonts and colours, then and at each palette change.
 * The style is kept by reference, so it must outlive the widget.
 */
#include "app/placeholder.h"

#include "views/controls/control_styles.h"
#include "views/controls/label_p.h"

#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QVBoxLayout>

Placeholder::Placeholder(const StateStyle &style, const QString &title, const QString &text, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_title(plainLabel(title))
    , m_text(plainLabel(text))
{
    m_title->setAlignment(Qt::AlignHCenter);
    m_text->setAlignment(Qt::AlignHCenter);
    m_text->setWordWrap(true);
    // A centred column of limited width; a wrapping label given an alignment in its
    // layout would lose its height for the width.
    auto *column = new QWidget;
    column->setMaximumWidth(m_style.maxMessageWidth);
    auto *texts = new QVBoxLayout(column);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(m_style.spacing);
    texts->addWidget(m_title);
    texts->addWidget(m_text);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    // The empty outer rows and columns take equal shares of the spare room, which keeps the column
    // in the middle cell centred.
    layout->setRowStretch(0, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->addWidget(column, 1, 1);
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
    // Fonts and colours are read from the style again, so values changed in place since the last
    // call show up.
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void Placeholder::applyStyle()
{
    dressLabel(m_title, m_style.titleFont, m_style.title);
    dressLabel(m_text, m_style.messageFont, m_style.message);
    update();
}
