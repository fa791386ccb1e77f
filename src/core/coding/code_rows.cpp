/*
 * Turns JSON rows into coding sessions and settings, writes sessions back, and holds the fixed
 * words, box sizes and limits that go with them. CodeSession::fromJson() and toRow() use the same
 * keys, so a field added to one belongs in the other as well. A status stays plain text
 * throughout; statusLabel() and isLive() each check it against their own list, so a new status has
 * to be considered in both. The CodeBox functions depend only on their arguments and on lists
 * built once.
 */
#include "core/coding/code_rows.h"

#include "core/rows/json_fields.h"
#include "core/text/when.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>

#include <cmath>

namespace {

// The context must equal the one given to QT_TRANSLATE_NOOP in statusLabel(); with another one the
// lookup finds nothing and the English source text is shown.
QString tr(const char *text)
{
    return QCoreApplication::translate("CodeSession", text);
}

} // namespace

CodeSession::Step CodeSession::Step::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "session step");
    return Step{fields.text("t"), fields.optionalText("at")};
}

CodeSession CodeSession::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "coding session");
    CodeSession s;
    s.id = fields.text("id");
    s.projectId = fields.text("project_id");
    s.fileId = fields.text("file_id");
    s.storyKey = fields.text("story_key");
    s.title = fields.text("title");
    s.requestedBy = fields.optionalText("requested_by");
    s.branch = fields.text("branch");
    s.repo = fields.optionalText("repo");
    s.status = fields.text("status");
    s.steps = fields.list<Step>("steps");
    s.question = fields.optionalText("question");
    s.summary = fields.optionalText("summary");
    s.prUrl = fields.optionalText("pr_url");
    s.prNumber = fields.optionalInteger("pr_number");
    s.capCredits = fields.integer("cap_credits");
    s.spentCredits = fields.integer("spent_credits");
    s.error = fields.optionalText("error");
    s.createdAt = fields.text("created_at");
    s.finishedAt = fields.optionalText("finished_at");
    return s;
}

QJsonObject CodeSession::toRow() const
{
    QJsonArray stepRows;
    for (const Step &step : steps) {
        QJsonObject row{{QStringLiteral("t"), step.t}};
        if (step.at)
            row.insert(QStringLiteral("at"), *step.at);
        stepRows.append(row);
    }
    // Both arms of the pr_number choice are QJsonValue so that they share one type: 42 is written
    // as 42, and no number as null rather than 0.
    return {{QStringLiteral("id"), id},
            {QStringLiteral("project_id"), projectId},
            {QStringLiteral("file_id"), fileId},
            {QStringLiteral("story_key"), storyKey},
            {QStringLiteral("title"), title},
            {QStringLiteral("requested_by"), Json::orNull(requestedBy)},
            {QStringLiteral("branch"), branch},
            {QStringLiteral("repo"), Json::orNull(repo)},
            {QStringLiteral("status"), status},
            {QStringLiteral("steps"), stepRows},
            {QStringLiteral("question"), Json::orNull(question)},
            {QStringLiteral("summary"), Json::orNull(summary)},
            {QStringLiteral("pr_url"), Json::orNull(prUrl)},
            {QStringLiteral("pr_number"), prNumber ? QJsonValue(*prNumber) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("cap_credits"), capCredits},
            {QStringLiteral("spent_credits"), spentCredits},
            {QStringLiteral("error"), Json::orNull(error)},
            {QStringLiteral("created_at"), createdAt},
            {QStringLiteral("finished_at"), Json::orNull(finishedAt)}};
}

QString CodeSession::statusLabel(const QString &status)
{
    // The table is built once but holds the untranslated words; QT_TRANSLATE_NOOP only marks them
    // for extraction. Translating at each lookup lets a language installed later take effect.
    static const QHash<QString, const char *> labels{
        {QStringLiteral("queued"), QT_TRANSLATE_NOOP("CodeSession", "Waiting for a slot")},
        {QStringLiteral("starting"), QT_TRANSLATE_NOOP("CodeSession", "Starting the dev box")},
        {QStringLiteral("preparing"), QT_TRANSLATE_NOOP("CodeSession", "Getting the repo ready")},
        {QStringLiteral("working"), QT_TRANSLATE_NOOP("CodeSession", "Working")},
        {QStringLiteral("asking"), QT_TRANSLATE_NOOP("CodeSession", "Needs an answer")},
        {QStringLiteral("pushing"), QT_TRANSLATE_NOOP("CodeSession", "Opening the draft PR")},
        {QStringLiteral("pr_open"), QT_TRANSLATE_NOOP("CodeSession", "Draft PR open")},
        {QStringLiteral("failed"), QT_TRANSLATE_NOOP("CodeSession", "Failed")},
        {QStringLiteral("stopped"), QT_TRANSLATE_NOOP("CodeSession", "Stopped")},
        {QStringLiteral("merged"), QT_TRANSLATE_NOOP("CodeSession", "Merged")},
        {QStringLiteral("closed"), QT_TRANSLATE_NOOP("CodeSession", "Closed")},
    };
    const auto found = labels.constFind(status);
    return found == labels.constEnd() ? status : tr(*found);
}

bool CodeSession::isLive(const QString &status)
{
    // An open draft is not live: work on it has ended, even though the session can be carried on.
    static const QStringList live{QStringLiteral("queued"),  QStringLiteral("starting"), QStringLiteral("preparing"),
                                  QStringLiteral("working"), QStringLiteral("asking"),   QStringLiteral("pushing")};
    return live.contains(status);
}

QString CodeSession::duration(const QDateTime &now) const
{
    // If either time is invalid, msecsTo() gives 0 and the result is "0 min".
    const QDateTime end = finishedAt ? When::parse(*finishedAt) : now;
    const QDateTime start = When::parse(createdAt);
    const double seconds = double(start.msecsTo(end)) / 1000.0;
    // 89 s round to 1 min and 90 s to 2 min. The lower bound of 0 covers a local clock that runs
    // behind the one that wrote the start time.
    const qint64 minutes = std::max<qint64>(0, qint64(std::round(seconds / 60.0)));
    if (minutes < 60)
        return tr("%1 min").arg(minutes);
    // Rounding happens before the split, so the minutes stay below 60: 3,599 s become 60 min and
    // then "1 h 0 min", and 7,530 s become 126 min and then "2 h 6 min".
    return tr("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

CodeSettings CodeSettings::fromJson(const QJsonValue &value)
{
    const Json::Fields fields(value, "coding settings");
    CodeSettings s;
    s.projectId = fields.text("project_id");
    // The flag is checked by hand because toBool() turns any value that is not a boolean into
    // false: a 1 or the text "true" would silently switch coding off. An undefined value means
    // that the key is absent, which gets its own message.
    const QJsonValue enabled = fields.raw("enabled");
    if (!enabled.isBool())
        fields.fail("enabled", enabled.isUndefined() ? "is missing" : "is not a flag");
    s.enabled = enabled.toBool();
    s.connectorId = fields.optionalText("connector_id");
    s.repo = fields.optionalText("repo");
    s.baseBranch = fields.optionalText("base_branch");
    s.boxSize = fields.text("box_size");
    s.boxState = fields.optionalText("box_state");
    s.updatedBy = fields.optionalText("updated_by");
    s.updatedAt = fields.text("updated_at");
    return s;
}

namespace CodeBox {

const QStringList &repoProviders()
{
    static const QStringList providers{QStringLiteral("github"), QStringLiteral("gitlab"), QStringLiteral("azdo")};
    return providers;
}

const QList<Size> &sizes()
{
    // Label and hardware texts are translated when the list is first built and then kept, so the
    // translator has to be installed before the first call. The closing number of each entry is
    // creditsAnHour.
    static const QList<Size> all{
        {QStringLiteral("small"), QCoreApplication::translate("CodeBox", "Small"),
         QCoreApplication::translate("CodeBox", "4 shared CPUs, 2 GB"), 5},
        {QStringLiteral("medium"), QCoreApplication::translate("CodeBox", "Medium"),
         QCoreApplication::translate("CodeBox", "2 CPUs, 4 GB"), 25},
        {QStringLiteral("large"), QCoreApplication::translate("CodeBox", "Large"),
         QCoreApplication::translate("CodeBox", "4 CPUs, 8 GB"), 50},
    };
    return all;
}

QString label(const QString &sizeId)
{
    for (const Size &size : sizes()) {
        if (size.id == sizeId)
            return size.label;
    }
    // Splitting keeps empty parts, so repeated spaces survive the join: "extra  LARGE" becomes
    // "Extra  Large".
    QStringList words = sizeId.split(u' ');
    for (QString &word : words) {
        if (!word.isEmpty())
            word = word.left(1).toUpper() + word.mid(1).toLower();
    }
    return words.join(u' ');
}

int concurrency(const std::optional<QString> &plan)
{
    // An empty optional equals no text, so a missing plan passes both tests and gets 1, like an
    // unknown one.
    if (plan == QLatin1String("team"))
        return 2;
    if (plan == QLatin1String("pro") || plan == QLatin1String("internal"))
        return 5;
    return 1;
}

QString hostName(const std::optional<QString> &provider)
{
    if (provider == QLatin1String("gitlab"))
        return QStringLiteral("GitLab");
    if (provider == QLatin1String("azdo"))
        return QStringLiteral("Azure DevOps");
    // The fallback also serves an absent provider, so callers can build a sentence with the name
    // without testing for one first.
    return QStringLiteral("GitHub");
}

} // namespace CodeBox
