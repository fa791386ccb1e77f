/*
 * Writes the demo project's coding settings and five sample sessions straight into the tables. The
 * sessions don't pass through CodeRunner, so no timer is set for them and they stay as written
 * until a member acts on them or a restart ends the ones still running. Times are counted back
 * from the moment of seeding, so the demo looks recent whenever it is made. The user ids are
 * looked up by role, and a role missing from \a ids gives an empty id.
 */
#include "code_seed.h"

#include "code_api.h"
#include "database/database.h"
#include "rest/json_text.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace Server::CodeSeed {

namespace {

// The list in run() fills these fields by position, so a field added or moved here has to be added
// or moved in each entry there.
struct Seeded
{
    QString fileId, key, title, role, status;
    qint64 hoursAgo = 0;
    qint64 minutes = 0; //!< how long it ran
    QStringList steps;
    QString question, summary, error;
    // 0 means no pull request: both the number and the link are then stored as NULL.
    qint64 prNumber = 0;
    qint64 spent = 0;
};

// Microseconds, the unit timestamps are stored in. microsAgo(30, 42) goes back 108,000,000 ms and
// forward 2,520,000 ms, which is 29 hours and 18 minutes ago: the end of a run of 42 minutes that
// began 30 hours ago.
qint64 microsAgo(qint64 hours, qint64 minutesLater = 0)
{
    return (QDateTime::currentMSecsSinceEpoch() - hours * 3'600'000 + minutesLater * 60'000) * 1000;
}

} // namespace

void run(Database &db, const QString &projectId, const QString &connectorId, const QHash<QString, QString> &ids,
         const QUrl &site)
{
    db.insertRow(*Schema::instance().table("project_code"),
                 {{"project_id", projectId}, {"enabled", true}, {"connector_id", connectorId}, {"repo", "vantoly-demo/shop"},
                  {"box_size", "small"}, {"box_state", "off"}, {"updated_by", ids.value("tech-lead")},
                  {"updated_at", microsAgo(24 * 6)}});
    const QList<Seeded> seeded{
        {"vd33", "VD-33", "Tier editor", "tech-lead", "asking", 2, 0,
         {"Queued", "Starting the dev box", "Getting the repository ready", "Read the story and the UX notes",
          "Sketched the tier table component"},
         "Should a tier's discount apply to items already on sale, or only to full-price ones?", {}, {}, 0, 140},
        {"vd32", "VD-32", "Cart totals", "developer", "working", 1, 0,
         {"Queued", "Starting the dev box", "Getting the repository ready", "Read the story", "Wrote tests for the totals",
          "Changing the rounding of discounted lines"},
         {}, {}, {}, 0, 320},
        {"vd35", "VD-35", "Checkout form", "developer", "pr_open", 30, 42,
         {"Queued", "Starting the dev box", "Getting the repository ready", "Built the form and its checks",
          "Tests pass", "Opened the draft pull request"},
         {}, "Adds the checkout form with address and card checks; the card is never stored.", {}, 14, 860},
        {"vd29", "VD-29", "Product list", "developer", "merged", 24 * 9, 35,
         {"Queued", "Starting the dev box", "Getting the repository ready", "Built the product grid", "Opened the draft pull request"},
         {}, "The product list with paging and the empty state.", {}, 12, 610},
        {"vd36", "VD-36", "Order e-mail", "developer", "failed", 24 * 3, 18,
         {"Queued", "Starting the dev box", "Getting the repository ready", "Wrote the e-mail template", "Ran the tests"},
         {}, {}, "The mail tests need a mail server the dev box doesn't have.", 0, 240},
    };
    for (const Seeded &s : seeded) {
        // Made here and not left to insertRow(), because the pull request's link below contains
        // it.
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        QJsonArray steps;
        for (const QString &step : s.steps)
            steps.append(QJsonObject{{"t", step}});
        // An open draft counts as finished, as it does for CodeRunner::isLive(). The asking and
        // working sessions get no end time.
        const bool finished = s.status == QLatin1String("merged") || s.status == QLatin1String("failed")
            || s.status == QLatin1String("pr_open");
        // An empty text becomes NULL, so a session without a question or error has none, not a
        // blank one.
        const auto orNull = [](const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text); };
        QUrl pr = site;
        // Replaces whatever path the site address has and keeps its scheme, host and port.
        pr.setPath(QStringLiteral("/dev/pr/") + id);
        db.insertRow(*Schema::instance().table("code_sessions"),
                     {{"id", id}, {"project_id", projectId}, {"file_id", s.fileId}, {"story_key", s.key}, {"title", s.title},
                      {"requested_by", ids.value(s.role)}, {"branch", CodeApi::branchOf(s.key, s.title)},
                      {"repo", "vantoly-demo/shop"}, {"status", s.status}, {"steps", JsonText::compact(steps)},
                      {"question", orNull(s.question)}, {"summary", orNull(s.summary)},
                      {"pr_url", s.prNumber ? QVariant(pr.toString()) : QVariant()},
                      {"pr_number", s.prNumber ? QVariant(s.prNumber) : QVariant()}, {"cap_credits", 1500},
                      {"spent_credits", s.spent}, {"error", orNull(s.error)}, {"created_at", microsAgo(s.hoursAgo)},
                      {"finished_at", finished ? QVariant(microsAgo(s.hoursAgo, s.minutes)) : QVariant()}});
    }
}

} // namespace Server::CodeSeed
