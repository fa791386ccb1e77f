/*
 * Answers agent jobs with fixed texts in place of a model, in small timed steps that look like a
 * streamed reply. start marks a job as running and creates a Turn, which queues its steps and runs
 * them from a timer; the steps either write a document draft or compose a chat answer, send
 * growing frames to the requester and finally save the message. A step that throws ends the job as
 * failed instead. Success and failure both go through finish, which disposes of the turn and
 * announces the job's end. Jobs still marked as running when the agent is constructed are failed
 * first.
 */
#include "local_agent.h"

#include "database/database.h"
#include "rest/json_text.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>

namespace Server {

Q_LOGGING_CATEGORY(lcAgent, "app.vantoly.server.agent")

namespace {

const QString vantoly = QStringLiteral("Vantoly");
const QString intro = QStringLiteral("I'm the local stand-in agent: no AI model runs on this server.");
// Used twice: as a paragraph of the chat reply and as the sync_error stored with the connection.
const QString nothingSynced =
    QStringLiteral("Outside tools can't be reached from the local server, so nothing was synced.");

//! A failure whose text finishes "I couldn't finish that: ".
class TurnFailure : public std::runtime_error
{
public:
    explicit TurnFailure(const QString &reason)
        : std::runtime_error(reason.toStdString())
    {
    }
};

//! The living documents in the order each builds on the ones before.
const QStringList &chain()
{
    // The order carries meaning: builtFrom takes the index in this list as the number of earlier
    // documents to look up. Moving an entry changes what later drafts record as their sources.
    static const QStringList roles{"research", "brief", "prd", "ux", "architecture", "epics", "readiness"};
    return roles;
}

//! The node's path in the project tree ("docs/brief.md"); empty when it is gone.
QString pathOf(Database &db, const QString &projectId, const QString &fileId)
{
    QStringList names;
    QString id = fileId;
    // A parent chain never runs deeper than this unless the stored tree is broken.
    for (int depth = 0; !id.isEmpty() && depth < 256; ++depth) {
        QSqlQuery query = db.exec(QStringLiteral("SELECT name, parent_id FROM files WHERE project_id = ? AND id = ?"),
                                  {projectId, id});
        // A missing ancestor gives an empty path rather than a partial one that would look
        // complete.
        if (!query.next())
            return {};
        // The walk goes from the file up to the root, so each name goes in front: "brief.md", then
        // "docs", gives "docs/brief.md". A NULL parent_id reads as an empty id and ends the loop.
        names.prepend(query.value(0).toString());
        id = query.value(1).toString();
    }
    return names.join(u'/');
}

//! \a message in quotes, cut to its first 200 characters and on one line.
QString quoted(const QString &message)
{
    QString text = message.simplified();
    if (text.size() > 200) {
        qsizetype cut = 200;
        // A character outside the basic plane takes two units. If unit 200 is the first half of
        // such a pair, the cut moves back to 199 so that no half character is left before the
        // ellipsis.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        text = text.left(cut) + u'…';
    }
    return u'“' + text + u'”';
}

//! A message and the places its attached files were filed at, as the app's note after
//! an empty line names them: "(Attached, now at `a/b.pdf`, `c.txt`.)".
struct Attached
{
    QString message;
    QStringList places;
};

Attached attachedFiles(const QString &message)
{
    // The note counts only at the very end of the message, so the same words quoted in the middle
    // stay part of the text.
    static const QRegularExpression note(QStringLiteral("\\n\\n\\(Attached, now at ((?:`[^`]+`, )*`[^`]+`)\\.\\)$"));
    const QRegularExpressionMatch match = note.match(message);
    if (!match.hasMatch())
        return {message, {}};
    // Splitting at the inner backticks leaves just the outer two: "`a/b.pdf`, `c.txt`" becomes
    // "`a/b.pdf" and "c.txt`". The next two lines strip those. With a single place both act on the
    // same entry, and the pattern guarantees that there is at least one.
    QStringList places = match.captured(1).split(QStringLiteral("`, `"));
    places.first().remove(0, 1);
    places.last().chop(1);
    return {message.left(match.capturedStart()), places};
}

//! "`a`", "`a` and `b`", "`a`, `b` and `c`".
QString listed(const QStringList &places)
{
    QStringList quoted;
    for (const QString &place : places)
        quoted.append(u'`' + place + u'`');
    // takeLast needs an entry, so places must not be empty; composeChat tests that before it
    // calls.
    const QString last = quoted.takeLast();
    return quoted.isEmpty() ? last : quoted.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

//! The name of the connection a sync instruction names, or empty for any other message.
QString syncedConnector(const QString &message)
{
    // Each pair holds the text before the connection's name and the text after it. The match is
    // exact, so a change in the wording of these instructions has to be made here too.
    static const std::pair<QLatin1StringView, QLatin1StringView> forms[] = {
        {QLatin1StringView("Look at what's in "), QLatin1StringView(" and bring in what belongs to this project.")},
        {QLatin1StringView("Sync with "), QLatin1StringView(" now: bring in what changed since the last sync")},
    };
    for (const auto &[prefix, marker] : forms) {
        if (!message.startsWith(prefix))
            continue;
        // "Sync with Jira now: bring in …" has a prefix of 10 characters and the marker at 14,
        // which gives "Jira". A missing marker (-1) or an empty name fails the test below, and the
        // next form is tried. Text after the marker is ignored.
        const qsizetype end = message.indexOf(marker, prefix.size());
        if (end > prefix.size())
            return message.mid(prefix.size(), end - prefix.size());
    }
    return {};
}

QString titleOf(const QString &fileName)
{
    // A leading dot isn't taken for an extension: ".notes" stays whole, while "brief.v2.md"
    // becomes "brief.v2".
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return dot > 0 ? fileName.left(dot) : fileName;
}

//! The first line of \a content that starts with \a prefix, or empty.
QString lineStartingWith(const QString &content, QLatin1StringView prefix)
{
    for (const QString &line : content.split(u'\n')) {
        if (line.startsWith(prefix))
            return line;
    }
    return {};
}

//! What the user said they are building, when \a message asks for the brief to be drafted
//! from it ("Here's what I'm building:" … "Draft the brief from this, …"); empty otherwise.
QString describedProduct(const QString &message)
{
    static const QString opening = QStringLiteral("Here's what I'm building:\n\n");
    static const QString request = QStringLiteral("\n\nDraft the brief from this, ");
    if (!message.startsWith(opening))
        return {};
    // Searching from the end keeps a description whole even if it contains the request sentence
    // itself.
    const qsizetype end = message.lastIndexOf(request);
    // This covers a missing request (-1) and also an empty description. There the two texts share
    // their blank line: the opening is 27 characters long and the request is found at 25. Without
    // the test, sliced would get a negative length.
    if (end < opening.size())
        return {};
    return message.sliced(opening.size(), end - opening.size()).trimmed();
}

//! A fixed starting text for a document of \a docRole; a story keeps its heading and status
//! line, and a brief takes the user's \a described words under its first section.
QString draftTemplate(const QString &docRole, const QString &title, const QString &previous, const QString &described)
{
    const QString head = QStringLiteral("# ") + title + QStringLiteral("\n\n");
    if (docRole == QLatin1String("brief"))
        return head + QStringLiteral("## Problem\n\n")
            + (described.isEmpty() ? QString() : described + QStringLiteral("\n\n"))
            + QStringLiteral("Who has the problem, and what it costs them today.\n\n"
                                     "## Goal\n\nWhat changes for them when this is done.\n\n"
                                     "## Scope\n\n- In: …\n- Out: …\n\n## Success measures\n\n- …\n");
    if (docRole == QLatin1String("prd"))
        return head + QStringLiteral("## Overview\n\nWhat the product does and for whom.\n\n"
                                     "## Functional requirements\n\n"
                                     "- **FR1** The user can …\n- **FR2** The system records …\n- **FR3** The user sees …\n\n"
                                     "## Non-functional requirements\n\n- **NFR1** Pages answer within two seconds.\n");
    if (docRole == QLatin1String("ux"))
        return head + QStringLiteral("## Users and tasks\n\n- …\n\n## Flows\n\n1. …\n\n"
                                     "## Screens\n\n- …\n\n## Open design questions\n\n- …\n");
    if (docRole == QLatin1String("architecture"))
        return head + QStringLiteral("## Context\n\nThe systems around this one and how they talk.\n\n"
                                     "## Stack\n\n- …\n\n## Components\n\n- …\n\n## Data\n\n- …\n\n"
                                     "## Risks\n\n- …\n");
    if (docRole == QLatin1String("epics"))
        return head + QStringLiteral("## Epic 1 · …\n\nGoal: …\n\n- Story: …\n\n## Epic 2 · …\n\nGoal: …\n\n- Story: …\n");
    if (docRole == QLatin1String("readiness"))
        return head + QStringLiteral("## Checklist\n\n- [ ] Requirements approved\n- [ ] Design approved\n"
                                     "- [ ] Architecture approved\n- [ ] Stories estimated\n\n## Open points\n\n- …\n");
    if (docRole == QLatin1String("story")) {
        // Redrafting a story must not lose its title or its status, so both lines are taken over
        // from the latest version. On a first draft previous is empty: the heading then comes from
        // the file name and the status line is left out.
        QString heading = lineStartingWith(previous, QLatin1StringView("# "));
        if (heading.isEmpty())
            heading = QStringLiteral("# ") + title;
        const QString status = lineStartingWith(previous, QLatin1StringView("**Status:**"));
        return heading + QStringLiteral("\n\n") + (status.isEmpty() ? QString() : status + QStringLiteral("\n\n"))
            + QStringLiteral("## Story\n\nAs a … I want … so that ….\n\n"
                             "## Acceptance criteria\n\n- Given …, when …, then ….\n");
    }
    // Reached for an empty role and for every role not named above.
    return head + QStringLiteral("## Summary\n\n…\n\n## Details\n\n- …\n");
}

//! `[{id, v}]` of the current approved version of each document before \a docRole in the chain.
QJsonArray builtFrom(Database &db, const QString &projectId, const QString &docRole)
{
    QJsonArray out;
    // For "prd" the rank is 2, so research and brief are looked up. A role outside the chain, such
    // as "story", gives -1; the loop doesn't run and the result is empty.
    const qsizetype rank = chain().indexOf(docRole);
    for (qsizetype i = 0; i < rank; ++i) {
        QSqlQuery query = db.exec(
            QStringLiteral("SELECT f.id, (SELECT max(v) FROM file_versions WHERE project_id = f.project_id AND "
                           "file_id = f.id AND status <> 'draft') FROM files f WHERE f.project_id = ? AND "
                           "f.kind = 'markdown' AND f.doc_role = ? ORDER BY f.id"),
            {projectId, chain().at(i)});
        while (query.next()) {
            // max(v) is NULL for a document that has only drafts or no versions, and such a
            // document is left out. Several files may share a role, and each one with an approved
            // version is listed.
            if (!query.value(1).isNull())
                out.append(QJsonObject{{"id", query.value(0).toString()}, {"v", query.value(1).toInt()}});
        }
    }
    return out;
}

// Shared by the streamed frames and the saved message, so both show the same blocks: the steps
// first, then the text once there is some.
QJsonArray blocksOf(const QStringList &steps, const QString &text)
{
    QJsonArray blocks;
    for (const QString &step : steps)
        blocks.append(QJsonObject{{"k", "step"}, {"t", step}});
    if (!text.isEmpty())
        blocks.append(QJsonObject{{"k", "text"}, {"t", text}});
    return blocks;
}

//! Writes the failure text into the placeholder (when it is still the owner's streaming
//! reply) and ends the job (when it is still \a fromStatus) as failed.
void failTurn(Database &db, const QString &jobId, const QString &fromStatus, const QString &projectId,
              const QString &replyMessageId, const QString &ownerId, const QString &text, const QString &reason)
{
    Transaction transaction(db);
    // updateRow is keyed by project and message only, so the owner, role and streaming conditions
    // are tested beforehand. Without them a finished reply could be overwritten by the failure
    // text. An empty replyMessageId skips this part and still lets the job be failed.
    if (!replyMessageId.isEmpty()
        && !db.scalar(QStringLiteral("SELECT 1 FROM chat_messages WHERE project_id = ? AND id = ? AND owner_id = ? "
                                     "AND role = 'assistant' AND streaming = 1"),
                      {projectId, replyMessageId, ownerId})
                .isNull())
        db.updateRow(Schema::known("chat_messages"), {{"project_id", projectId}, {"id", replyMessageId}},
                     {{"text", text}, {"streaming", 0}});
    // The status test leaves alone a job that has moved on since the caller last knew its state.
    if (!jobId.isEmpty()
        && !db.scalar(QStringLiteral("SELECT 1 FROM agent_jobs WHERE id = ? AND status = ?"), {jobId, fromStatus})
                .isNull())
        db.updateRow(Schema::known("agent_jobs"), {{"id", jobId}},
                     {{"status", "failed"}, {"error", reason}, {"finished_at", Database::nowMicros()}});
    transaction.commit();
}

} // namespace

//! One job at work: its steps run one per tick of its timer.
class LocalAgent::Turn : public QObject
{
public:
    // Only queues the steps and starts the timer; the first step runs on a later tick. As a child
    // of the agent, a turn still at work is destroyed together with it.
    Turn(LocalAgent &agent, AgentJob job)
        : QObject(&agent)
        , m_agent(agent)
        , m_db(agent.m_db)
        , m_job(std::move(job))
    {
        m_focusPath = m_job.focusFileId.isEmpty() ? QString() : pathOf(m_db, m_job.projectId, m_job.focusFileId);
        m_pending.append([this] { addStep(QStringLiteral("Reading the project")); });
        if (!m_focusPath.isEmpty())
            m_pending.append([this] { addStep(QStringLiteral("Looking at ") + m_focusPath); });
        // A described product counts only in a chat that may edit. Otherwise the string stays
        // empty and the message gets the ordinary chat answer, which changes no document.
        const QString described = m_job.kind == QLatin1String("chat") && m_job.mayEdit ? describedProduct(m_job.message)
                                                                                      : QString();
        if (m_job.kind == QLatin1String("draft"))
            m_pending.append([this] { writeDraft({}); });
        else if (!described.isEmpty() && docRoleOf(m_job.focusFileId) == QLatin1String("brief"))
            m_pending.append([this, described] { writeDraft(described); });
        else
            m_pending.append([this] { composeChat(); });
        m_timer.setInterval(agent.m_delay);
        connect(&m_timer, &QTimer::timeout, this, &Turn::tick);
        m_timer.start();
    }

    const AgentJob &job() const { return m_job; }

private:
    void tick()
    {
        if (m_pending.isEmpty())
            return;
        // The step is taken off the queue before it runs, because steps change the queue
        // themselves: composing a reply appends frames to it, and fail clears it.
        const auto step = m_pending.takeFirst();
        try {
            step();
        } catch (const TurnFailure &failure) {
            // This handler has to stand before the general one. A TurnFailure carries text meant
            // for the user; the text of other exceptions goes to the log and the user gets a fixed
            // sentence.
            fail(QString::fromStdString(failure.what()));
        } catch (const std::exception &error) {
            qCWarning(lcAgent) << "job" << m_job.id << "failed:" << error.what();
            fail(QStringLiteral("the server couldn't save the reply."));
        }
    }

    void send(bool done = false)
    {
        // Each frame carries the whole text and all steps so far, not just what is new, so a later
        // frame fully replaces an earlier one. The sequence number starts at 1 and rises with each
        // frame of the turn.
        QJsonObject frame{{"id", m_job.replyMessageId},
                          {"seq", ++m_seq},
                          {"text", m_text},
                          {"steps", QJsonArray::fromStringList(m_steps)},
                          {"blocks", blocksOf(m_steps, m_text)}};
        if (done)
            frame.insert("done", true);
        m_agent.m_broadcast(m_job.requestedBy, frame);
    }

    void addStep(const QString &step)
    {
        m_steps.append(step);
        send();
    }

    void composeChat()
    {
        const Attached attached = attachedFiles(m_job.message);
        QStringList paragraphs{intro, QStringLiteral("You said: ") + quoted(attached.message)};
        if (!attached.places.isEmpty())
            paragraphs.append((attached.places.size() == 1 ? QStringLiteral("The file you attached now lies at ")
                                                           : QStringLiteral("The files you attached now lie at "))
                              + listed(attached.places) + u'.');
        // Reads the whole message, while the quote above uses the text without the attachment
        // note.
        const QString connector = syncedConnector(m_job.message);
        if (!connector.isEmpty()) {
            // Kept for complete, which marks the connections of that name in the same transaction
            // that saves the reply.
            m_syncedConnector = connector;
            paragraphs.append(nothingSynced);
        } else {
            paragraphs.append(QStringLiteral("I can't think it through here, so I changed nothing in the project."));
        }
        // Tested on the text without the note; with it, the last character would be the note's
        // closing bracket and a question would go unnoticed.
        if (attached.message.trimmed().endsWith(u'?')) {
            paragraphs.append(QStringLiteral("If a plain answer helps you note your own, pick one below."));
            m_cards.append(QJsonObject{{"type", "choices"}, {"options", QJsonArray{"Yes", "No"}}});
        }
        streamText(paragraphs);
    }

    // Empty when no file is given, when the file is gone or when it has no role, so the caller's
    // comparison with "brief" fails in each case.
    QString docRoleOf(const QString &fileId) const
    {
        if (fileId.isEmpty())
            return {};
        return m_db.rowJson(Schema::known("files"), {{"project_id", m_job.projectId}, {"id", fileId}}).value("doc_role").toString();
    }

    //! Writes the focused document's draft; \a described goes into a brief.
    void writeDraft(const QString &described)
    {
        if (m_job.focusFileId.isEmpty())
            throw TurnFailure(QStringLiteral("a draft needs a document to write."));
        // Read again here because ticks have passed since the turn was created, and the file may
        // have been removed or replaced meanwhile.
        const QJsonObject file = m_db.rowJson(Schema::known("files"), {{"project_id", m_job.projectId}, {"id", m_job.focusFileId}});
        if (file.isEmpty())
            throw TurnFailure(QStringLiteral("the document isn't in the project any more."));
        if (file.value("type").toString() != QLatin1String("file") || file.value("kind").toString() != QLatin1String("markdown"))
            throw TurnFailure(QStringLiteral("I can only draft markdown documents."));
        const QString name = file.value("name").toString();
        const QString docRole = file.value("doc_role").toString();
        addStep(QStringLiteral("Drafting ") + name);

        // Covers reading the latest version, writing the draft and recording the activity, so the
        // version number and the activity entry belong to the draft that is committed.
        Transaction transaction(m_db);
        QSqlQuery latest = m_db.exec(QStringLiteral("SELECT v, status, content FROM file_versions WHERE project_id = ? "
                                                    "AND file_id = ? ORDER BY v DESC LIMIT 1"),
                                     {m_job.projectId, m_job.focusFileId});
        const bool hasLatest = latest.next();
        const bool updatesDraft = hasLatest && latest.value(1).toString() == QLatin1String("draft");
        // With no version yet the draft is v1. If the latest is v3 and a draft, v3 is rewritten in
        // place; if v3 is approved, the draft becomes v4 and the approved text stays untouched.
        const int v = !hasLatest ? 1 : updatesDraft ? latest.value(0).toInt() : latest.value(0).toInt() + 1;
        const QString previous = hasLatest ? latest.value(2).toString() : QString();
        const QJsonArray from = builtFrom(m_db, m_job.projectId, docRole);
        // Holds no status: an updated row already is a draft, and the insert branch adds the
        // status itself.
        const SqlRow values{{"content", draftTemplate(docRole, titleOf(name), previous, described)},
                            {"note", QStringLiteral("Drafted by the local stand-in agent.")},
                            {"author", vantoly},
                            {"date", QDate::currentDate().toString(Qt::ISODate)},
                            {"built_from", JsonText::compact(from)}};
        const SqlRow key{{"project_id", m_job.projectId}, {"file_id", m_job.focusFileId}, {"v", v}};
        if (updatesDraft) {
            m_db.updateRow(Schema::known("file_versions"), key, values);
        } else {
            SqlRow row = key;
            row.insert(values);
            row.insert("status", "draft");
            m_db.insertRow(Schema::known("file_versions"), row);
        }
        // The same id goes into the row's key and into its JSON data, so the two have to be set
        // together.
        const QString activityId = QStringLiteral("a-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        const QJsonObject activity{{"id", activityId},
                                   {"who", vantoly},
                                   {"text", QStringLiteral("drafted %1 (v%2 draft)").arg(name).arg(v)},
                                   {"at", double(QDateTime::currentMSecsSinceEpoch())},
                                   {"fileId", m_job.focusFileId}};
        m_db.insertRow(Schema::known("project_records"), {{"project_id", m_job.projectId},
                                                  {"collection", "activity"},
                                                  {"id", activityId},
                                                  {"data", JsonText::compact(activity)}});
        // Committed before any text about the draft is sent. If saving the reply fails later, the
        // draft remains in the project.
        transaction.commit();

        const QString path = pathOf(m_db, m_job.projectId, m_job.focusFileId);
        m_cards.append(QJsonObject{
            {"type", "drafts"},
            {"files", QJsonArray{QJsonObject{{"fileId", m_job.focusFileId},
                                             {"path", path},
                                             {"v", v},
                                             {"kind", updatesDraft ? "updated-draft" : "new"}}}}});
        QStringList paragraphs{intro,
                               QStringLiteral("I wrote %1 as v%2 draft from a fixed template for this kind of "
                                              "document: it is a starting point, not a reading of your project.")
                                   .arg(name)
                                   .arg(v)};
        if (!described.isEmpty())
            paragraphs.append(QStringLiteral("Your own words stand under Problem, as you wrote them."));
        // Sources exist only for a role in the chain with approved documents before it; otherwise
        // the sentence is left out.
        if (!from.isEmpty()) {
            QStringList names;
            for (const QJsonValue &source : from)
                names.append(pathOf(m_db, m_job.projectId, source.toObject().value("id").toString()));
            paragraphs.append(QStringLiteral("It builds on the approved ") + names.join(QStringLiteral(", ")) + u'.');
        }
        paragraphs.append(QStringLiteral("Fill in the placeholders before you approve it."));
        streamText(paragraphs);
    }

    //! Queues one text frame per paragraph, the last one done, then the final reply.
    void streamText(const QStringList &paragraphs)
    {
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // The text grows by a paragraph per frame: with A, B and C the frames hold "A", then
            // "A" and "B", then all three. That fits send, which passes on the complete text each
            // time.
            const QString text = paragraphs.mid(0, i + 1).join(QStringLiteral("\n\n"));
            const bool done = i == paragraphs.size() - 1;
            // Captured by value, because the step runs on a later tick when the paragraphs list no
            // longer exists.
            m_pending.append([this, text, done] {
                m_text = text;
                send(done);
            });
        }
        m_pending.append([this] { complete(); });
    }

    // Saves everything the turn leaves behind in one transaction. If a statement throws before the
    // commit, tick catches it and calls fail, which expects the job to be still "running".
    void complete()
    {
        Transaction transaction(m_db);
        if (!m_syncedConnector.isEmpty()) {
            // Row by row through updateRow, so that the connectors channel hears of each.
            QStringList ids;
            // The name may fit several rows: the team's connections and the requester's own, but
            // not those of other members. The ids are collected first so that the query isn't
            // being stepped through while its table is updated.
            QSqlQuery synced = m_db.exec(QStringLiteral("SELECT id FROM project_connectors WHERE project_id = ? AND "
                                                        "name = ? AND (owner_id IS NULL OR owner_id = ?)"),
                                         {m_job.projectId, m_syncedConnector, m_job.requestedBy});
            while (synced.next())
                ids.append(synced.value(0).toString());
            for (const QString &id : std::as_const(ids))
                m_db.updateRow(Schema::known("project_connectors"), {{"id", id}},
                               {{"sync_status", "error"}, {"sync_error", nothingSynced}});
        }
        const QJsonObject reply =
            m_db.updateRow(Schema::known("chat_messages"), {{"project_id", m_job.projectId}, {"id", m_job.replyMessageId}},
                           {{"text", m_text},
                            {"steps", JsonText::compact(QJsonArray::fromStringList(m_steps))},
                            {"blocks", JsonText::compact(blocksOf(m_steps, m_text))},
                            {"cards", m_cards.isEmpty() ? QVariant() : QVariant(JsonText::compact(m_cards))},
                            {"streaming", 0}});
        // An empty result means that the placeholder message is gone; the unread count is then
        // left as it is, but the job still ends as done.
        if (!reply.isEmpty()) {
            const SqlRow readKey{{"project_id", m_job.projectId}, {"user_id", m_job.requestedBy}};
            const QJsonObject read = m_db.rowJson(Schema::known("chat_reads"), readKey);
            // The first reply for this user and project creates the row with a count of 1; later
            // ones add to it.
            if (read.isEmpty()) {
                SqlRow row = readKey;
                row.insert("unread", 1);
                m_db.insertRow(Schema::known("chat_reads"), row);
            } else {
                m_db.updateRow(Schema::known("chat_reads"), readKey,
                               {{"unread", read.value("unread").toInteger() + 1}, {"updated_at", Database::nowMicros()}});
            }
        }
        m_db.updateRow(Schema::known("agent_jobs"), {{"id", m_job.id}}, {{"status", "done"}, {"finished_at", Database::nowMicros()}});
        transaction.commit();
        // The turn lives on until its deferred deletion, so the timer is stopped to keep further
        // ticks from coming.
        m_timer.stop();
        m_agent.finish(this);
    }

    void fail(const QString &reason)
    {
        // Drops the frames still queued and the final save, which would otherwise replace the
        // failure text with a normal reply.
        m_pending.clear();
        m_timer.stop();
        try {
            failTurn(m_db, m_job.id, QStringLiteral("running"), m_job.projectId, m_job.replyMessageId,
                     m_job.requestedBy, QStringLiteral("I couldn't finish that: ") + reason, reason);
        } catch (const std::exception &error) {
            qCWarning(lcAgent) << "job" << m_job.id << "could not be marked failed:" << error.what();
        }
        m_agent.finish(this);
    }

    LocalAgent &m_agent;
    Database &m_db;
    AgentJob m_job;
    QTimer m_timer;
    // The steps still to run, in order. They capture this, so they must not outlive the turn.
    QList<std::function<void()>> m_pending;
    QString m_focusPath;
    // Empty unless the message was a sync instruction.
    QString m_syncedConnector;
    QStringList m_steps;
    QString m_text;
    // Choices or draft cards gathered while composing. They are stored with the final message and
    // are not part of the streamed frames.
    QJsonArray m_cards;
    int m_seq = 0;
};

LocalAgent::LocalAgent(Database &db, Broadcast broadcast, QObject *parent)
    : QObject(parent)
    , m_db(db)
    , m_broadcast(std::move(broadcast))
{
    // A turn does not outlive its server: replies left working by an earlier run end here.
    QSqlQuery running = m_db.exec(QStringLiteral(
        "SELECT id, project_id, requested_by, json_extract(input, '$.replyMessageId') FROM agent_jobs WHERE status = 'running'"));
    // The rows are read out before any job is failed, since failTurn changes the very status this
    // query selects by. The reply's id comes from the job's input JSON; if it is absent it reads
    // as empty, and only the job is updated.
    QList<QStringList> jobs;
    while (running.next())
        jobs.append({running.value(0).toString(), running.value(1).toString(), running.value(2).toString(),
                     running.value(3).toString()});
    const QString reason = QStringLiteral("the local server stopped before the reply was finished.");
    for (const QStringList &job : jobs)
        failTurn(m_db, job[0], QStringLiteral("running"), job[1], job[3], job[2], QStringLiteral("I couldn't finish that: ") + reason,
                 reason);
}

LocalAgent::~LocalAgent() = default;

void LocalAgent::start(const AgentJob &job)
{
    m_db.updateRow(Schema::known("agent_jobs"), {{"id", job.id}}, {{"status", "running"}, {"started_at", Database::nowMicros()}});
    // The agent owns the turn as its QObject parent, and finish deletes it earlier. Nothing is
    // sent before this returns, because the first step waits for the timer.
    new Turn(*this, job);
}

void LocalAgent::failStart(const QString &jobId, const QString &projectId, const QString &replyMessageId,
                           const QString &ownerId, const QString &reason)
{
    // For a job that never got a turn, hence the expected status "queued" and the different
    // opening words. No jobFinished signal is emitted on this path.
    failTurn(m_db, jobId, QStringLiteral("queued"), projectId, replyMessageId, ownerId,
             QStringLiteral("I couldn't start on that: ") + reason, reason);
}

void LocalAgent::finish(Turn *turn)
{
    const QString jobId = turn->job().id;
    // finish is called from inside the turn's own tick, so deleting it at once would destroy the
    // object while its code is running. The deletion waits for the event loop, and the id is
    // copied beforehand for the signal.
    turn->deleteLater();
    Q_EMIT jobFinished(jobId);
}

} // namespace Server
