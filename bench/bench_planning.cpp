// Times the planning figures over a generated project: per size, the median CPU
// time of several runs of each operation, on one thread.
//
//   bench_planning [runs] [stories]
//
// A project of n stories has n / 50 epics, five versions per story, 40 sprints and
// eight releases.

#include "planning_project.h"

#include "core/planning/planning.h"

#include "thread_time.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <functional>
#include <random>
#include <vector>


using namespace PlanningBench;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 11;
    const QString today = QStringLiteral("2025-03-05");
    QTextStream out(stdout);
    out << "stories  versions  stories_ms  epics_ms  velocity_ms  forecast_ms  roadmap_ms  (median of " << runs
        << ")\n";
    // One size when given, else all three.
    const QList<int> sizes = argc > 2 ? QList<int>{std::max(1, QString::fromLocal8Bit(argv[2]).toInt())}
                                      : QList<int>{1000, 10000, 100000};
    for (const int size : sizes) {
        const Project project = generate(size);
        qsizetype versionCount = 0;
        for (const QList<Version> &list : project.versions)
            versionCount += list.size();
        qsizetype sink = 0;
        const double stories = medianMilliseconds(runs, [&] { sink += Planning::stories(project.files, project.versions).size(); });
        const double epics = medianMilliseconds(runs, [&] { sink += Planning::epics(project.files, project.versions).size(); });
        Velocity velocity;
        const double pace = medianMilliseconds(runs, [&] { velocity = Planning::velocity(Planning::sprints(project.facts)); });
        const double forecast = medianMilliseconds(runs, [&] {
            sink += Planning::forecast(qint64(size) * 4, QStringLiteral("2026-01-01"), velocity, today).status.size();
        });
        const double roadmap = medianMilliseconds(runs, [&] {
            sink += Planning::releases(project.files, project.versions, project.facts, today).rows.size();
        });
        out << qSetFieldWidth(7) << size << qSetFieldWidth(10) << versionCount << qSetFieldWidth(12)
            << QString::number(stories, 'f', 2) << qSetFieldWidth(10) << QString::number(epics, 'f', 2)
            << qSetFieldWidth(13) << QString::number(pace, 'f', 3) << qSetFieldWidth(13)
            << QString::number(forecast, 'f', 4) << qSetFieldWidth(12) << QString::number(roadmap, 'f', 2)
            << qSetFieldWidth(0) << "\n";
        out.flush();
        if (sink < 0)
            return 1;
    }
    return 0;
}
