#include "invariants.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace Journeys {

namespace {

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

//! Areas that scroll sideways with no bar by design: the desk's tab strip keeps the
//! open tab in view and scrolls with the wheel.
bool scrollsByDesign(const QAbstractScrollArea *area)
{
    const QWidget *owner = area->parentWidget();
    return owner && owner->inherits("TabStrip");
}

//! True for the viewport of an area whose content may run past it sideways: one that
//! shows its horizontal scroll bar, or one that scrolls its content itself.
bool scrollsSideways(const QWidget *widget)
{
    const auto *area = qobject_cast<const QAbstractScrollArea *>(widget->parentWidget());
    if (!area || area->viewport() != widget)
        return false;
    if (area->horizontalScrollBar()->isVisible() || scrollsByDesign(area))
        return true;
    const auto *scroll = qobject_cast<const QScrollArea *>(area);
    return scroll && !scroll->widgetResizable();
}

//! The innermost visible widgets of \a page that run past \a width: what widens it.
QStringList widening(const QWidget *page, int width)
{
    QStringList found;
    const QList<QWidget *> inside = page->findChildren<QWidget *>();
    for (const QWidget *widget : inside) {
        if (!widget->isVisible() || widget->mapTo(page, QPoint(widget->width(), 0)).x() <= width + 1)
            continue;
        const QList<QWidget *> children = widget->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        const bool innermost = std::none_of(children.cbegin(), children.cend(), [&](const QWidget *child) {
            return child->isVisible() && child->mapTo(page, QPoint(child->width(), 0)).x() > width + 1;
        });
        if (innermost && found.size() < 3)
            found.append(QStringLiteral("%1 (%2 wide, at least %3)")
                             .arg(QString::fromLatin1(widget->metaObject()->className()))
                             .arg(widget->width())
                             .arg(widget->minimumSizeHint().width()));
    }
    return found;
}

} // namespace

QString pathOf(const QWidget *widget)
{
    QStringList parts;
    for (; widget; widget = widget->parentWidget()) {
        const QString name = widget->objectName();
        const QString label = widget->accessibleName();
        parts.prepend(QString::fromLatin1(widget->metaObject()->className())
                      + (name.isEmpty() ? QString() : QLatin1Char('#') + name)
                      + (label.isEmpty() ? QString() : QStringLiteral("[\"%1\"]").arg(label)));
        if (widget->isWindow())
            break;
    }
    return parts.join(QLatin1String(" > "));
}

QStringList cutOff(QWidget *window)
{
    QStringList found;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || widget->window() != window)
            continue;
        if (const auto *area = qobject_cast<const QScrollArea *>(widget)) {
            const QWidget *page = area->widget();
            if (page && page->isVisible() && area->widgetResizable() && !scrollsSideways(area->viewport())
                && page->width() > area->viewport()->width() + 1) {
                found.append(QStringLiteral("%1 is %2 wide in a view of %3, widened by %4: %5")
                                 .arg(QString::fromLatin1(page->metaObject()->className()))
                                 .arg(page->width())
                                 .arg(area->viewport()->width())
                                 .arg(widening(page, area->viewport()->width()).join(QLatin1String(", ")))
                                 .arg(pathOf(page)));
            }
            continue;
        }
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!button || !button->isEnabled() || button->width() <= 0)
            continue;
        for (const QWidget *up = button->parentWidget(); up && !scrollsSideways(up); up = up->parentWidget()) {
            const int left = button->mapTo(up, QPoint(0, 0)).x();
            if (left < -1 || left + button->width() > up->width() + 1) {
                found.append(QStringLiteral("a button runs past %1 (%2 to %3 of %4): %5")
                                 .arg(QString::fromLatin1(up->metaObject()->className()))
                                 .arg(left)
                                 .arg(left + button->width())
                                 .arg(up->width())
                                 .arg(pathOf(button)));
                break;
            }
            if (up->isWindow())
                break;
        }
    }
    return found;
}

Watchdog::Watchdog(std::chrono::milliseconds giveUp)
    : m_answered(std::make_shared<std::atomic<qint64>>(now())), m_thread([this, giveUp] { run(giveUp); })
{
}

Watchdog::~Watchdog()
{
    m_stop = true;
    m_thread.join();
}

void Watchdog::run(std::chrono::milliseconds giveUp)
{
    bool asked = false;
    qint64 askedAt = 0;
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const qint64 t = now();
        if (!asked || *m_answered >= askedAt) {
            // The last question was answered: ask again.
            asked = true;
            askedAt = t;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [answered = m_answered] { *answered = now(); }, Qt::QueuedConnection);
            continue;
        }
        const qint64 waited = t - askedAt;
        if (waited > m_worst)
            m_worst = waited;
        if (waited > giveUp.count())
            qFatal("The GUI thread has not answered for %lld ms", waited);
    }
}

} // namespace Journeys
