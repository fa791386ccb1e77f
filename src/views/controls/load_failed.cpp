/*
 * Shows a title, an error message and a retry button centred on a filled page, and passes a press
 * on as retryRequested(). The busy state lives in the button alone: a press sets it and the owner
 * clears it through setBusy(). Fonts and colours come from a style held by reference, which must
 * outlive the page.
 */
#include "views/controls/load_failed.h"

#include "views/controls/label_p.h"
#include "views/controls/push_button.h"
#include "views/theme/control_styles.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

LoadFailed::LoadFailed(const StateStyle &style, const QString &title, const QString &error, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_title(plainLabel(title))
    , m_error(plainLabel(error))
    , m_retry(new PushButton(style.button, tr("Try again")))
{
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setMaximumWidth(m_style.maxMessageWidth);
    m_error->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // The labels and the button were made without a parent; they get this widget as theirs once
    // their rows are part of its layout.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    layout->setSpacing(m_style.spacing);
    layout->addStretch(1);
    layout->addWidget(m_title);
    // The message takes up to its maximum width, centred: the side stretches only
    // get what the message cannot take.
    auto *errorRow = new QHBoxLayout;
    errorRow->addStretch(1);
    errorRow->addWidget(m_error, 1000);
    errorRow->addStretch(1);
    layout->addLayout(errorRow);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, m_style.buttonTop, 0, 0);
    buttonRow->addWidget(m_retry, 0, Qt::AlignHCenter);
    layout->addLayout(buttonRow);
    layout->addStretch(1);

    connect(m_retry, &PushButton::clicked, this, [this] {
        // A press while a retry is under way must not ask for a second one.
        if (isBusy())
            return;
        // Busy before the signal: an owner whose retry fails at once may call setBusy(false)
        // inside it, and setting busy afterwards would leave the button stuck.
        setBusy(true);
        Q_EMIT retryRequested();
    });
    applyStyle();
}

QString LoadFailed::title() const
{
    return m_title->text();
}

QString LoadFailed::error() const
{
    return m_error->text();
}

void LoadFailed::setError(const QString &error)
{
    // Leaves the busy state alone; the owner still has to end it.
    m_error->setText(error);
}

bool LoadFailed::isBusy() const
{
    return m_retry->isBusy();
}

void LoadFailed::setBusy(bool busy)
{
    m_retry->setBusy(busy);
}

void LoadFailed::changeEvent(QEvent *event)
{
    // The style may hold new colours by now. applyStyle() sets the labels' palettes, not this
    // widget's, so it does not set off this event again.
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void LoadFailed::applyStyle()
{
    dressLabel(m_title, m_style.titleFont, m_style.title);
    dressLabel(m_error, m_style.messageFont, m_style.message);
    update();
}

void LoadFailed::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.background);
}
