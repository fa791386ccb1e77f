#pragma once

// A project store filled directly, without a server: files, stories, epics, facts,
// records and a running sprint, for the tests of the home data and the home views.
// Header-only.

#include "core/project/project_model.h"
#include "core/text/days.h"
#include "test_session.h"

#include <QJsonArray>

#include <memory>

namespace TestSupport::HomeStore {

inline const QString today = QStringLiteral("2026-03-10");

// A version as (status, content).
struct V
{
    QString status;
    QString content = QStringLiteral("Some text");
};

// A story as stored; the file id is the key in lower case.
struct S
{
    QString key;
    QString status = QStringLiteral("ready");
    qint64 points = 0;
    qint64 sprint = 0;
    std::optional<QString> note = std::nullopt;
    QString owner = {};
};

// A project store filled directly, without a server.
class Store
{
public:
    //! Reads and writes of the store go to \a client: none answers by default.
    explicit Store(QList<Role> roles = {Role::po}, Hosted::Client &client = offlineClient())
    {
        Project project;
        project.id = QStringLiteral("p1");
        project.key = QStringLiteral("K");
        if (!roles.isEmpty())
            project.members = {Member{QStringLiteral("u1"), roles, false}};
        model = std::make_unique<ProjectModel>(client, project, QStringLiteral("u1"), QStringLiteral("ada"),
                                               QStringLiteral("Ada Lovelace"));
    }

    Store &file(const QString &id, const QString &name, const std::optional<QString> &docRole,
                const QString &kind = QStringLiteral("markdown"), const QList<V> &versions = {})
    {
        FileRow row;
        row.id = id;
        row.name = name;
        row.type = QStringLiteral("file");
        row.kind = kind;
        row.docRole = docRole;
        model->changeFiles({id}, [&](ProjectModel::Files &files) { files.insert(id, row); });
        setVersions(id, versions);
        return *this;
    }

    Store &story(const S &s, const QList<V> &versions = {})
    {
        FileRow row;
        row.id = s.key.toLower();
        row.name = s.key + QStringLiteral(".md");
        row.type = QStringLiteral("file");
        row.kind = QStringLiteral("markdown");
        row.docRole = QStringLiteral("story");
        StoryMeta meta;
        meta.key = s.key;
        meta.status = s.status;
        meta.points = s.points;
        meta.sprint = s.sprint;
        meta.note = s.note;
        meta.owner = s.owner;
        row.story = meta;
        model->changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
        setVersions(row.id, versions);
        return *this;
    }

    Store &epic(const QString &key)
    {
        FileRow row;
        row.id = key.toLower();
        row.name = key + QStringLiteral(".md");
        row.type = QStringLiteral("file");
        row.kind = QStringLiteral("markdown");
        StoryMeta meta;
        meta.key = key;
        meta.type = QStringLiteral("epic");
        row.story = meta;
        model->changeFiles({row.id}, [&](ProjectModel::Files &files) { files.insert(row.id, row); });
        return *this;
    }

    Store &fact(const QString &key, const QJsonValue &value)
    {
        model->changeFacts([&](QJsonObject &facts) { facts.insert(key, value); });
        return *this;
    }

    Store &record(const QString &collection, const QString &id, const QJsonObject &value)
    {
        model->changeRecords(collection, {id}, [&](QHash<QString, QJsonValue> &rows) { rows.insert(id, value); });
        return *this;
    }

    // A running sprint of `days` day labels that started `daysAgo` days before today.
    Store &sprint(qint64 number, qint64 days, qint64 daysAgo, const QString &end = {})
    {
        ActiveSprint active;
        active.number = number;
        active.name = QStringLiteral("Sprint %1").arg(number);
        for (qint64 i = 0; i < days; ++i)
            active.days.append(QStringLiteral("d%1").arg(i));
        active.start = Days::add(today, -daysAgo);
        if (!end.isEmpty())
            active.end = end;
        return fact(QStringLiteral("sprint"), active.toJson());
    }

    std::unique_ptr<ProjectModel> model;

private:
    void setVersions(const QString &id, const QList<V> &versions)
    {
        QList<Version> list;
        for (const V &v : versions)
            list.append(Version{id, list.size() + 1, v.status, v.content, {}, QStringLiteral("Grace Hopper"), today, {}});
        model->changeVersions({id}, [&](ProjectModel::Versions &all) {
            if (list.isEmpty())
                all.remove(id);
            else
                all.insert(id, list);
        });
    }
};

} // namespace TestSupport::HomeStore
