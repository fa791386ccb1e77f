/*
 * Finds widgets by accessible name or visible text and sends them input through Qt Test. find() is
 * the base: waitFor() repeats it until a time limit, and findScrolling() runs it at each scroll
 * position. What they return goes to click(), while key() and type() act on whatever has focus, so
 * a window has to be active first. The two on-screen functions instead start xdotool and return
 * before it has acted, so a caller has to wait for the effect.
 */
#include "driver.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Journeys {

QString nameOf(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

// Text typed into an editable field is left out on purpose: a field showing "Save" as its content
// must not be taken for something called "Save". It gives its placeholder while empty and nothing
// otherwise.
QString shownText(QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        // Follows the rule QLabel uses itself. Under AutoText "<b>Save</b>" counts as rich and
        // reads "Save"; under PlainText the tags are part of what is shown.
        const bool rich = label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
    }
    if (const auto *text = qobject_cast<const QTextEdit *>(widget)) {
        if (text->isReadOnly())
            return text->toPlainText();
        return text->document()->isEmpty() ? text->placeholderText() : QString();
    }
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->text().isEmpty() ? field->placeholderText() : QString();
    if (const auto *field = qobject_cast<const QPlainTextEdit *>(widget))
        return field->document()->isEmpty() ? field->placeholderText() : QString();
    return {};
}

QWidget *find(QWidget *window, const QString &name)
{
    // What a user acts on first: a control that takes focus, then anything enabled
    // (a label reads the same as the field it names).
    QWidget *best = nullptr;
    int bestRank = 0;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Both comparisons are exact and case-sensitive. The name must not be empty, since widgets
        // without a name or text would then match.
        if (!widget->isVisible() || (nameOf(widget) != name && shownText(widget) != name))
            continue;
        // 3 is enabled and focusable by click, 2 is enabled, 1 is disabled. A label "Email" gets 2
        // and the field it names gets 3, so the field wins. A disabled match is still returned
        // when there is no better one.
        const int rank = widget->isEnabled() ? ((widget->focusPolicy() & Qt::ClickFocus) ? 3 : 2) : 1;
        // Strictly greater, so among equals the first in findChildren() order is kept.
        if (rank > bestRank) {
            best = widget;
            bestRank = rank;
        }
    }
    return best;
}

QWidget *findNear(QWidget *window, const QString &name, const QWidget *anchor)
{
    QWidget *best = nullptr;
    qreal bestDistance = 0;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible() || !widget->isEnabled() || nameOf(widget) != name)
            continue;
        // The gap between their edges, across and down.
        const QRect a(widget->mapToGlobal(QPoint(0, 0)), widget->size());
        const QRect b(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
        // Zero when the two overlap in that direction. With the widget's left at 100 and the
        // anchor's right at 80, across is 20; if they share a row, down is 0 and the distance is
        // 20.
        const int across = std::max({0, a.left() - b.right(), b.left() - a.right()});
        const int down = std::max({0, a.top() - b.bottom(), b.top() - a.bottom()});
        const qreal distance = std::hypot(across, down);
        if (!best || distance < bestDistance) {
            best = widget;
            bestDistance = distance;
        }
    }
    return best;
}

QWidget *findScrolling(QWidget *window, const QString &name)
{
    if (QWidget *found = find(window, name))
        return found;
    const QList<QScrollArea *> areas = window->findChildren<QScrollArea *>();
    for (QScrollArea *area : areas) {
        if (!area->isVisible())
            continue;
        QScrollBar *bar = area->verticalScrollBar();
        const int was = bar->value();
        // Half-page steps make successive views overlap, so something cut at one edge shows whole
        // in the next. At least 1 keeps the loop moving when the page step is 0 or 1. The maximum
        // is read again each time, so a list that grows while scrolled is followed.
        for (int value = bar->minimum(); value <= bar->maximum(); value += std::max(1, bar->pageStep() / 2)) {
            bar->setValue(value);
            // Lets the area lay out, and build rows for, the new position before the search.
            QApplication::processEvents();
            // The area stays scrolled where the widget was found, ready to be clicked; only an
            // area without a match is put back.
            if (QWidget *found = find(window, name))
                return found;
        }
        bar->setValue(was);
    }
    return nullptr;
}

QWidget *waitFor(QWidget *window, const QString &name, int ms)
{
    QWidget *found = nullptr;
    // The condition also stores what it found. After a timeout the last try has left null there,
    // so that is what is returned.
    QTest::qWaitFor([&] { return (found = find(window, name)) != nullptr; }, ms);
    return found;
}

void click(QWidget *widget, bool twice)
{
    // Goes through all enclosing scroll areas from the inside out, since a nested area may itself
    // be out of view in an outer one.
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(up))
            area->ensureWidgetVisible(widget);
    }
    QApplication::processEvents();
    const QPoint middle = widget->rect().center();
    // Taken before the press, because the first click may move, hide or delete the widget. The
    // QPointer turns null if it is deleted.
    const QPoint global = widget->mapToGlobal(middle);
    const QPointer<QWidget> first(widget);
    QTest::mouseMove(widget, middle);
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, middle);
    if (twice) {
        // A hand's second press comes about a tenth of a second later, where the pointer
        // is, on whatever is there by then (the first target may be gone).
        QTest::qWait(120);
        QWidget *under = QApplication::widgetAt(global);
        // Falls back to the first widget when nothing of the app is under the point; if that is
        // gone too, there is no second click.
        QWidget *target = under ? under : first.data();
        if (!target)
            return;
        const QPoint at = target->mapFromGlobal(global);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, at);
    }
}

QModelIndex lineOf(QAbstractItemView *view, const QString &text, int role)
{
    const QAbstractItemModel *model = view->model();
    // Looks only at column 0 of the rows directly under the view's root, so the children of a
    // tree's rows aren't searched.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        const QModelIndex index = model->index(row, 0, view->rootIndex());
        if (index.data(role).toString() == text)
            return index;
    }
    return {};
}

bool clickLine(QAbstractItemView *view, const QString &text)
{
    const QModelIndex index = lineOf(view, text);
    if (!index.isValid())
        return false;
    view->scrollTo(index);
    QApplication::processEvents();
    const QPoint middle = view->visualRect(index).center();
    // visualRect() is in the viewport's coordinates, so the events go to the viewport and not to
    // the view.
    QTest::mouseMove(view->viewport(), middle);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    return true;
}

bool dragOnScreen(const QPoint &from, const QPoint &to)
{
    // xdotool drives an X11 pointer, so any other platform, offscreen included, gets false. True
    // means only that the process was started.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    const auto at = [](const QPoint &point) {
        return QStringList{QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())};
    };
    const QPoint mid = (from + to) / 2;
    // Past the drag distance first, then across in steps, resting over the target before the release.
    const QStringList script = at(from) + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")}
        + QStringList{QStringLiteral("sleep"), QStringLiteral("0.2")} + at(from + QPoint(12, 12))
        + QStringList{QStringLiteral("sleep"), QStringLiteral("0.2")} + at(mid)
        + QStringList{QStringLiteral("sleep"), QStringLiteral("0.2")} + at(to)
        + QStringList{QStringLiteral("sleep"), QStringLiteral("0.3")} + at(to + QPoint(2, 2))
        + QStringList{QStringLiteral("sleep"), QStringLiteral("0.3"), QStringLiteral("mouseup"), QStringLiteral("1")};
    // Detached: the drag's event loop runs while the pointer moves.
    return QProcess::startDetached(QStringLiteral("xdotool"), script);
}

bool clickOnScreen(const QPoint &at)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    return QProcess::startDetached(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"),
                                    QStringLiteral("1")});
}

namespace {

//! Where the system delivers keys: the active window's focus widget, else that window.
QWidget *keyTarget()
{
    // Null when there is neither an active window nor a focus widget, so call activate() or click
    // something before key() or type().
    QWidget *window = QApplication::activeWindow();
    QWidget *focus = window ? window->focusWidget() : QApplication::focusWidget();
    return focus ? focus : window;
}

} // namespace

void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(keyTarget(), key, modifiers);
}

void type(const QString &text)
{
    QTest::keyClicks(keyTarget(), text);
}

void activate(QWidget *window)
{
    QApplication::setActiveWindow(window);
    QTest::qWaitForWindowActive(window);
}

bool tabTo(QWidget *window, const QString &name, int limit)
{
    // Checks before each press, so no Tab is sent when the focus is already there. The limit ends
    // the search when Tab goes round without meeting the name.
    for (int i = 0; i < limit; ++i) {
        QWidget *focus = QApplication::focusWidget();
        // A widget with the same name in another window doesn't count.
        if (focus && focus->window() == window && nameOf(focus) == name)
            return true;
        QTest::keyClick(focus ? focus : window, Qt::Key_Tab);
    }
    return false;
}

} // namespace Journeys
