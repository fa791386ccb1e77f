/*
 * Swaps between two child widgets as its own width crosses a threshold. Both the height query and
 * the resize handler choose through pick, so the height reported for a width is that of the widget
 * shown at it.
 */
#include "views/layouts/width_switch.h"

#include <QLayout>

namespace {

int heightAt(const QWidget *widget, int width)
{
    return widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
}

} // namespace

WidthSwitch::WidthSwitch(QWidget *wide, QWidget *narrow, int threshold, QWidget *parent)
    : QWidget(parent)
    , m_wide(wide)
    , m_narrow(narrow)
    , m_threshold(threshold)
{
    wide->setParent(this);
    narrow->setParent(this);
    narrow->hide();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int WidthSwitch::heightForWidth(int width) const
{
    return heightAt(pick(width), width);
}

QSize WidthSwitch::sizeHint() const
{
    return {m_threshold, heightForWidth(m_threshold)};
}

QSize WidthSwitch::minimumSizeHint() const
{
    // Taken from the narrow widget, as the wide one's minimum would keep the switch from shrinking
    // below the threshold.
    return {m_narrow->minimumSizeHint().width(), 0};
}

void WidthSwitch::resizeEvent(QResizeEvent *)
{
    QWidget *shown = pick(width());
    QWidget *other = shown == m_wide ? m_narrow : m_wide;
    other->hide();
    shown->setGeometry(rect());
    shown->show();
}
