#include "app/ask_window.h"

#include "app/frameless_frame.h"
#include "app/placeholder.h"
#include "views/theme/styles.h"

#include <QKeyEvent>
#include <QVBoxLayout>

AskWindow::AskWindow(const Styles &styles, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(tr("Ask Vantoly"));
    setObjectName(QStringLiteral("ask"));
    new FramelessFrame(this, false, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *content = new Placeholder(styles.state, tr("Ask Vantoly"),
                                    tr("The quick ask stands here: pick a project, type or say your question, "
                                       "and send it to the project's agent."));
    content->setFixedWidth(styles.window.askWidth);
    layout->addWidget(content);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QPointF AskWindow::defaultPosition(const QRectF &available, qreal width, qreal topFraction)
{
    return {available.center().x() - width / 2, available.top() + topFraction * available.height()};
}

void AskWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        close();
    else
        QWidget::keyPressEvent(event);
}
