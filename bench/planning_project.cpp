/*
 * Builds a large made-up project in memory for timing: epics, stories with their versions, and the
 * sprints and releases they refer to. The random choices come from one generator seeded with the
 * story count, so the same count gives the same project, and adding or moving a draw changes what
 * is drawn after it. Stories point to epics by key, to sprints by number and to releases by name,
 * so the formats in the separate loops must agree. A second function takes a model that already
 * has files, adds epics to them and gives it a new set of records.
 */
#include "planning_project.h"

#include "core/project/project_model.h"
#include "core/text/days.h"

#include <QJsonArray>

#include <algorithm>
#include <random>

namespace PlanningBench {

Project generate(int storyCount)
{
    std::mt19937 random(storyCount);
    // A plain remainder keeps the result the same with each standard library; the standard's
    // distributions may differ between them. \a below must be above 0.
    const auto pick = [&](int below) { return int(random() % unsigned(below)); };
    // Ready and done stand twice, so each is drawn about two times in seven and the others once.
    const QStringList statuses{"ready", "ready", "in_progress", "in_review", "blocked", "done", "done"};
    // Below 50 stories the division gives 0; at least one epic keeps pick(epicCount) from taking a
    // remainder by zero.
    const int epicCount = std::max(1, storyCount / 50);
    const int releaseCount = 8;

    Project project;
    for (int e = 0; e < epicCount; ++e) {
        FileRow row;
        row.id = QStringLiteral("epic-%1").arg(e);
        row.name = QStringLiteral("Epic %1.epic").arg(e);
        row.type = QStringLiteral("file");
        row.kind = QStringLiteral("markdown");
        StoryMeta meta;
        meta.key = QStringLiteral("SHOP-%1").arg(e + 1);
        meta.type = QStringLiteral("epic");
        // Each fifth epic, starting with the first, has no release; the others go through the
        // release names in turn.
        if (e % 5 != 0)
            meta.release = QStringLiteral("Release %1").arg(e % releaseCount);
        row.story = meta;
        project.files.insert(row.id, row);
        Version version;
        version.fileId = row.id;
        version.v = 1;
        version.status = QStringLiteral("approved");
        version.content = QStringLiteral("# %1 \u00B7 Epic number %2\n\n## Outcome\nSomething.\n").arg(meta.key).arg(e);
        project.versions.insert(row.id, {version});
    }
    for (int s = 0; s < storyCount; ++s) {
        FileRow row;
        row.id = QStringLiteral("story-%1").arg(s);
        row.name = QStringLiteral("Story %1.story").arg(s);
        row.type = QStringLiteral("file");
        row.kind = QStringLiteral("markdown");
        if (s % 17 == 0)
            row.source = QJsonValue(QJsonObject{{"tool", "tracker"}});
        StoryMeta meta;
        // Story numbers go on after those of the epics: with 5,000 stories there are 100 epics, so
        // story 0 gets shop-101 and story 1 SHOP-102. Each third key is in lower case, so that the
        // keys come in mixed case.
        meta.key = (s % 3 ? QStringLiteral("SHOP-%1") : QStringLiteral("shop-%1")).arg(epicCount + s + 1);
        meta.status = statuses[pick(statuses.size())];
        meta.points = pick(9);
        // Draws 0 to 40 while the sprints below are numbered 1 to 40, so a story with 0 names none
        // of them.
        meta.sprint = pick(41);
        meta.epic = QStringLiteral("SHOP-%1").arg(pick(epicCount) + 1);
        if (s % 11 == 0)
            meta.release = QStringLiteral("Release %1").arg(pick(releaseCount));
        row.story = meta;
        project.files.insert(row.id, row);

        QList<Version> versions;
        for (int v = 1; v <= 5; ++v) {
            Version version;
            version.fileId = row.id;
            version.v = v;
            // Versions 1 to 4 are drafts and version 5 is approved, except on each fourth story,
            // which has drafts only.
            version.status = v < 5 || s % 4 == 0 ? QStringLiteral("draft") : QStringLiteral("approved");
            version.content = QStringLiteral("# %1 \u00B7 Story number %2, version %3\n\n**Status:** Ready\n\n"
                                             "## Story\nAs a shopper, I want to pay, so that I own it.\n\n"
                                             "## Acceptance criteria\n- first\n- second\n- [ ] third\n\n## Notes\n")
                                  .arg(meta.key).arg(s).arg(v);
            versions.append(version);
        }
        project.versions.insert(row.id, versions);
    }

    QJsonArray sprints;
    for (int n = 1; n <= 40; ++n) {
        // Starts are 14 days apart and each end is 11 days after its start: sprint 2 runs from
        // 2023-01-16 to 2023-01-27.
        const QString start = Days::add(QStringLiteral("2023-01-02"), (n - 1) * 14);
        QJsonObject sprint{{"number", n}, {"name", QStringLiteral("Sprint %1").arg(n)}, {"start", start},
                           {"end", Days::add(start, 11)}, {"state", n < 40 ? "closed" : "active"}};
        // The running sprint, number 40, gets no completed figure; the closed ones get 20 to 34.
        if (n < 40)
            sprint.insert("completed", 20 + pick(15));
        sprints.append(sprint);
    }
    QJsonArray releases;
    for (int r = 0; r < releaseCount; ++r) {
        QJsonObject release{{"name", QStringLiteral("Release %1").arg(r)}, {"state", r == 0 ? "released" : "planned"}};
        // Releases 2 and 5 stay without a date, so both kinds occur.
        if (r % 3 != 2)
            release.insert("date", Days::add(QStringLiteral("2025-01-01"), r * 40));
        releases.append(release);
    }
    project.facts = QJsonObject{{"sprints", sprints}, {"releases", releases}};
    return project;
}

void addEpicsAndRecords(ProjectModel &model)
{
    // Starts from the model's present files, since the enlarged set goes back as a whole.
    ProjectModel::Files files = model.files();
    for (int i = 0; i < 300; ++i) {
        FileRow row;
        row.id = QStringLiteral("extra-epic-%1").arg(i);
        row.name = QStringLiteral("EXTRA-%1.md").arg(i);
        row.type = QStringLiteral("file");
        row.kind = QStringLiteral("markdown");
        StoryMeta meta;
        meta.key = QStringLiteral("EXTRA-%1").arg(i);
        meta.type = QStringLiteral("epic");
        row.story = meta;
        files.insert(row.id, row);
    }
    model.setFiles(files);
    // Starts empty, so the set given to the model holds these 2,000 records, 500 in each of four
    // collections.
    ProjectModel::Records records;
    for (int i = 0; i < 500; ++i) {
        const QString n = QString::number(i);
        records[QStringLiteral("risk")].insert(
            QStringLiteral("r") + n, Risk{QStringLiteral("r") + n, QStringLiteral("Risk ") + n,
                                          i % 3 ? QStringLiteral("medium") : QStringLiteral("high"), {}, {}, {}, {}, {}}
                                         .toJson());
        records[QStringLiteral("comment")].insert(
            QStringLiteral("c-") + n, NoteComment{QStringLiteral("c-") + n, {}, QStringLiteral("Bench"), {},
                                                  QStringLiteral("Comment ") + n, double(i)}
                                          .toJson());
        records[QStringLiteral("checklist")].insert(
            QStringLiteral("k") + n, ChecklistItem{QStringLiteral("k") + n, QStringLiteral("Check"), i % 2 == 0, {}}.toJson());
        TestCase testCase{QStringLiteral("tc-") + n, 0, QStringLiteral("Case"), QStringLiteral("pass"),
                          QStringLiteral("story-%1").arg(i)};
        // The key is taken from the test case itself, so that the two can't drift apart.
        records[QStringLiteral("test_case")].insert(testCase.recordId(), testCase.toJson());
    }
    model.setRecords(records);
}

} // namespace PlanningBench
