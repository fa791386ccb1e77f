#pragma once

// What must hold on any screen after any step of a journey.

#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

class QWidget;

namespace Journeys {

//! What is cut off in \a window: a page wider than its view with no horizontal scroll
//! bar, or an enabled button that doesn't lie whole, across, inside every ancestor up to
//! the nearest one that scrolls sideways. Each entry names the widget's path.
QStringList cutOff(QWidget *window);

//! The labels of \a window on one line whose text runs past their width, cut mid-letter
//! where it should wrap or end in "…".
QStringList clippedText(QWidget *window);

//! Member-written text of the long-text seed that doesn't show as typed in \a window or
//! an open menu: markup rendered as formatting, a "%1" filled in by a later argument,
//! an "&" taken for a mnemonic. Each entry names the widget's path.
QStringList notPlain(QWidget *window);

//! The failure sentences \a window shows ("Couldn't …"), with their widgets' paths.
QStringList failuresShown(QWidget *window);

//! The buttons of \a window that show they are busy.
QStringList busyButtons(QWidget *window);

//! The path of \a widget from its window down, class names and object names.
QString pathOf(const QWidget *widget);

//! Watches from its own thread that the GUI thread keeps answering. worstStall() says
//! the longest wait since the last reset(); a GUI thread silent for \a giveUp ends the
//! process, since no test can fail from a frozen thread.
class Watchdog
{
public:
    explicit Watchdog(std::chrono::milliseconds giveUp = std::chrono::seconds(30));
    ~Watchdog();

    std::chrono::milliseconds worstStall() const { return std::chrono::milliseconds(m_worst.load()); }
    void reset() { m_worst = 0; }

private:
    void run(std::chrono::milliseconds giveUp);

    //! When the GUI thread last answered; shared with the questions still queued.
    std::shared_ptr<std::atomic<qint64>> m_answered;
    std::atomic<qint64> m_worst{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace Journeys
