/*
 * Wraps the quick ask's view in a borderless window that stays on top. The view gets a callback
 * that closes the window, and the layout holds the window to the view's size hint.
 */
#include "app/ask_window.h"

#include "app/frameless_frame.h"
#include "desktop/quick_ask_view.h"

#include <QKeyEvent>
#include <QVBoxLayout>

AskWindow::AskWindow(MacApp &mac, Theme &theme, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_view(new QuickAskView(mac, theme, [this] { close(); }, this))
{
    setWindowTitle(tr("Ask Vantoly"));
    setObjectName(QStringLiteral("ask"));
    new FramelessFrame(this, false, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPointF AskWindow::defaultPosition(const QRectF &available, qreal width, qreal topFraction)
{
    // An area from (0, 0) of 1000 by 800, a width of 400 and a fraction of 0.25 give (500 - 200,
    // 200), so (300, 200).
    return {available.center().x() - width / 2, available.top() + topFraction * available.height()};
}

void AskWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
