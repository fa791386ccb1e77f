#pragma once

// Which buttons of a screen a person can't see whole: those cut by the sides of the view
// they scroll in (the window when they scroll in none) or by the widgets around them.
// Header-only.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QStringList>
#include <QWidget>

namespace TestSupport {

//! The visible buttons under \a root that a person can't see whole: reaching past the
//! left or right edge of the viewport of the nearest scroll area around them (else of
//! the window), or past any side of a widget between. Each as "<name> (<class>):
//! <rectangle> of <what shows>", in the view's coordinates.
inline QStringList cutButtons(const QWidget &root)
{
    QStringList cut;
    for (const QAbstractButton *button : root.findChildren<QAbstractButton *>()) {
        if (!button->isVisible())
            continue;
        const QWidget *view = button->window();
        for (const QWidget *up = button->parentWidget(); up; up = up->parentWidget()) {
            if (const auto *area = qobject_cast<const QAbstractScrollArea *>(up); area && area->viewport()->isAncestorOf(button)) {
                view = area->viewport();
                break;
            }
        }
        // The view scrolls up and down; the widgets between cut on every side.
        QRect shown(view->rect().left(), -QWIDGETSIZE_MAX, view->width(), 2 * QWIDGETSIZE_MAX);
        for (const QWidget *up = button->parentWidget(); up && up != view; up = up->parentWidget())
            shown &= QRect(up->mapTo(view, QPoint(0, 0)), up->size());
        const QRect placed(button->mapTo(view, QPoint(0, 0)), button->size());
        if (shown.contains(placed))
            continue;
        const QString name = button->text().isEmpty() ? button->accessibleName() : button->text();
        const auto text = [](const QRect &rect) {
            return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
        };
        cut.append(QStringLiteral("%1 (%2): %3 of %4")
                       .arg(name, QString::fromLatin1(button->metaObject()->className()), text(placed), text(shown)));
    }
    return cut;
}

} // namespace TestSupport
