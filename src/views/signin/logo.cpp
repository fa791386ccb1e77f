/*
 * Sets the mark and the wordmark side by side, and dresses the word from the style at construction
 * and again on a palette change. The sign-in style is kept by reference and must outlive the
 * widget.
 */
#include "views/signin/logo.h"

#include "views/theme/control_styles.h"
#include "views/signin/sign_in_styles.h"
#include "views/controls/label_p.h"
#include "views/controls/vantoly_mark.h"

#include <QEvent>
#include <QHBoxLayout>

Logo::Logo(const MarkStyle &mark, const SignInStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_word(plainLabel(QStringLiteral("vantoly")))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_style.logoSpacing);
    auto *markWidget = new VantolyMark(mark, m_style.markSize);
    markWidget->setAccessibleName(QString());
    row->addWidget(markWidget, 0, Qt::AlignVCenter);
    row->addWidget(m_word, 0, Qt::AlignVCenter);
    applyStyle();
}

void Logo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void Logo::applyStyle()
{
    // Only the word is restyled here; the mark is a widget of its own.
    dressLabel(m_word, m_style.wordmark, m_style.ink);
}
