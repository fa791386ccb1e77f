#include "core/text/localized_compare.h"

#include <QCollator>
#include <QLocale>

QCollator localizedStandardCollator()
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

int localizedStandardCompare(const QString &left, const QString &right)
{
    // One per thread: a collator is not safe to share between threads.
    thread_local const QCollator collator = localizedStandardCollator();
    return collator.compare(left, right);
}
