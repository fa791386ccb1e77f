#include "invariants.h"

#include "views/controls/breaking_label.h"
#include "views/controls/eliding_label.h"
#include "views/controls/push_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTextDocument>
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

//! What the long-text seed writes with markup, a placeholder or an ampersand in it.
const QStringList &markedTexts()
{
    static const QStringList texts{QStringLiteral("R&D <b>Lab</b> %1"), QStringLiteral("<b>Bold</b> & sprint"),
                                   QStringLiteral("<b>no</b> sandbox & no contract signed, so %1"),
                                   QStringLiteral("<i>and</i> a gift card &"), QStringLiteral("(check <b>R&D</b> %2)")};
    return texts;
}

//! Why \a text, shown as \a format, doesn't read as the seed wrote it; empty when it does.
QString misread(const QString &text, Qt::TextFormat format)
{
    for (const QString &marked : markedTexts()) {
        // Found by its start, through its first tag: a later .arg() may have changed the rest.
        const qsizetype at = text.indexOf(marked.left(marked.indexOf(u'<') + 6));
        if (at < 0)
            continue;
        const bool rich = format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
        if (rich)
            return QStringLiteral("shows \"%1\" as formatting").arg(marked);
        // As written, up to where the text ends or is elided.
        QString shown = text.mid(at, marked.size());
        shown = shown.left(shown.indexOf(u'…'));
        if (!marked.startsWith(shown))
            return QStringLiteral("shows \"%1\" changed: \"%2\"").arg(marked, shown);
    }
    return {};
}

} // namespace

QStringList clippedText(QWidget *window)
{
    QStringList found;
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        const QString text = label->text();
        // An eliding label ends in "…" on one line and breaks long words when it wraps, as a
        // breaking label does.
        const bool fits = qobject_cast<const ElidingLabel *>(label) || qobject_cast<const BreakingLabel *>(label);
        if (!label->isVisible() || text.isEmpty() || fits || label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            continue;
        // What shows of it: its own width, less what its containers cut off on the right.
        int shown = label->contentsRect().width();
        for (const QWidget *up = label->parentWidget(); up && !scrollsSideways(up); up = up->parentWidget()) {
            shown = std::min(shown, up->width() - label->mapTo(up, label->contentsRect().topLeft()).x());
            if (up->isWindow())
                break;
        }
        // On one line the whole text must fit; wrapped, each word.
        int needs = 0;
        const QStringList pieces = label->wordWrap() ? text.split(QRegularExpression(QStringLiteral("\\s+")))
                                                     : text.split(u'\n');
        for (const QString &piece : pieces)
            needs = std::max(needs, label->fontMetrics().horizontalAdvance(piece));
        needs += 2 * label->margin();
        if (needs > shown + 1)
            found.append(QStringLiteral("\"%1\" needs %2 px and shows %3: %4")
                             .arg(text)
                             .arg(needs)
                             .arg(shown)
                             .arg(pathOf(label)));
    }
    return found;
}

QStringList notPlain(QWidget *window)
{
    QStringList found;
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            if (const QString why = misread(label->text(), label->textFormat()); !why.isEmpty())
                found.append(QStringLiteral("%1: %2").arg(why, pathOf(widget)));
        }
        // A tool tip is rich text whenever it looks like it.
        if (const QString why = misread(widget->toolTip(), Qt::AutoText); !why.isEmpty())
            found.append(QStringLiteral("its tool tip %1: %2").arg(why, pathOf(widget)));
    }
    const QList<QWidget *> tops = QApplication::topLevelWidgets();
    for (QWidget *top : tops) {
        const auto *menu = qobject_cast<const QMenu *>(top);
        if (!menu || !menu->isVisible())
            continue;
        const QList<QAction *> actions = menu->actions();
        for (const QAction *action : actions) {
            // A lone "&" in a menu marks the next letter as the mnemonic and disappears.
            QString shown = action->text();
            shown.replace(QLatin1String("&&"), QLatin1String("\x01"));
            if (shown.contains(QLatin1String("R&D")))
                found.append(QStringLiteral("the menu item \"%1\" loses its \"&\"").arg(action->text()));
        }
    }
    return found;
}

QStringList failuresShown(QWidget *window)
{
    QStringList found;
    const QList<QLabel *> labels = window->findChildren<QLabel *>();
    for (const QLabel *label : labels) {
        // The app's failure sentences start "Couldn't", or say what "wasn't saved".
        const QString text = label->text();
        if (label->isVisible()
            && (text.startsWith(QLatin1String("Couldn")) || text.contains(QLatin1String("wasn't saved"))))
            found.append(QStringLiteral("\"%1\": %2").arg(label->text(), pathOf(label)));
    }
    return found;
}

QStringList busyButtons(QWidget *window)
{
    QStringList found;
    const QList<PushButton *> buttons = window->findChildren<PushButton *>();
    for (const PushButton *button : buttons) {
        if (button->isVisible() && button->isBusy())
            found.append(pathOf(button));
    }
    return found;
}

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
        // In the nearest scrolling area: one whose vertical bar is always off shows nothing
        // of what runs past its bottom, and the button can't be reached.
        for (const QWidget *up = button->parentWidget(); up && !up->isWindow(); up = up->parentWidget()) {
            const auto *area = qobject_cast<const QAbstractScrollArea *>(up->parentWidget());
            if (!area || area->viewport() != up)
                continue;
            const int top = button->mapTo(up, QPoint(0, 0)).y();
            if (area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                && (top < -1 || top + button->height() > up->height() + 1))
                found.append(QStringLiteral("a button runs below %1 (%2 to %3 of %4): %5")
                                 .arg(QString::fromLatin1(area->metaObject()->className()))
                                 .arg(top)
                                 .arg(top + button->height())
                                 .arg(up->height())
                                 .arg(pathOf(button)));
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
