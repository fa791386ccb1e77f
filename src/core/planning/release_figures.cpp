#include "core/planning/release_figures.h"

#include "core/text/days.h"

#include <QCoreApplication>

namespace ReleaseFigures {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ReleaseFigures", text);
}

} // namespace

QString landing(const Forecast &forecast)
{
    if (!forecast.date || forecast.status == QLatin1String("done"))
        return {};
    return tr("· lands ") + Days::shortLabel(forecast.date);
}

} // namespace ReleaseFigures
