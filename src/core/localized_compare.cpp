#include "core/localized_compare.h"

#include <QCollator>
#include <QLocale>

namespace {

QCollator makeCollator()
{
    QLocale locale;
    // Qt's collator for "C" compares code points and ignores the numeric mode.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace

int localizedStandardCompare(const QString &left, const QString &right)
{
    // One per thread: a collator is not safe to share between threads.
    thread_local const QCollator collator = makeCollator();
    return collator.compare(left, right);
}
