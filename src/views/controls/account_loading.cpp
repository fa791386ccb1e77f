/*
 * Switches between two stacked pages, a spinner and a failure message, as setState() directs. No
 * load state is kept beside the stack: showsFailure() asks which page is current. A press on the
 * retry button is only passed on as a signal, so the waiting page returns when the owner next
 * calls setState().
 */
#include "views/controls/account_loading.h"

#include "views/controls/label_p.h"
#include "views/controls/load_failed.h"
#include "views/controls/spinner.h"
#include "views/theme/control_styles.h"

#include <QEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

AccountLoading::AccountLoading(const StateStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_pages(new QStackedLayout(this))
    , m_waiting(new QWidget)
    , m_waitingLabel(plainLabel(tr("Loading your workspaces…")))
    , m_failed(new LoadFailed(style, tr("Couldn't load your workspaces"), QString()))
{
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    waiting->setSpacing(m_style.spacing);
    waiting->addStretch(1);
    waiting->addWidget(new Spinner(m_style.waitingSpinner, m_style.waitingSpinnerSize), 0, Qt::AlignHCenter);
    waiting->addWidget(m_waitingLabel, 0, Qt::AlignHCenter);
    waiting->addStretch(1);

    m_pages->addWidget(m_waiting);
    m_pages->addWidget(m_failed);
    // A new load turns this into the waiting state, so the button needs no busy state.
    connect(m_failed, &LoadFailed::retryRequested, this, [this] {
        m_failed->setBusy(false);
        Q_EMIT retryRequested();
    });
    applyStyle();
}

void AccountLoading::setState(bool loading, const QString &error)
{
    m_failed->setError(error);
    // A running load outranks an old error: loading with an error shows the spinner, the same
    // error without a load shows the failure, and no error shows the spinner either way.
    m_pages->setCurrentWidget(!error.isEmpty() && !loading ? static_cast<QWidget *>(m_failed) : m_waiting);
}

bool AccountLoading::showsFailure() const
{
    return m_pages->currentWidget() == m_failed;
}

void AccountLoading::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void AccountLoading::applyStyle()
{
    // The style is held by reference, so it must outlive this widget, and colours changed in it
    // are picked up here on the next palette change.
    dressLabel(m_waitingLabel, m_style.messageFont, m_style.waiting);
}
