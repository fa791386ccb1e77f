/*
 * Reduces a project's documents, stories, risks and coding sessions to the rows the tech lead's
 * home shows. Markdown is read line by line through fixed opening marks, without a full parser, so
 * a line's exact start decides whether it counts. architecture uses addedBullets to compare
 * versions, and pendingRows joins document drafts with the reviews found by sprintStats. The
 * functions only read the model and keep no results between calls, so their order doesn't matter.
 */
#include "core/homes/tech_lead_rules.h"

#include "core/account/roles.h"
#include "core/homes/documents.h"
#include "core/homes/sprint_figures.h"
#include "core/markdown/line_diff.h"
#include "core/project/project_model.h"

#include <QRegularExpression>

#include <algorithm>

namespace Homes {

QStringList addedBullets(const QString &before, const QString &after)
{
    QStringList bullets;
    for (const LineDiff::Run &run : LineDiff::runs(before, after)) {
        if (run.kind != LineDiff::Kind::added)
            continue;
        // One run can span several lines, so each is tested by itself. Indented bullets and those
        // marked with "*" don't match.
        for (const QString &line : run.text.split(u'\n')) {
            if (line.startsWith(QLatin1String("- ")))
                bullets.append(line.mid(2));
        }
    }
    return bullets;
}

QStringList adrs(const QString &markdown)
{
    // Compiled once and reused. The pattern is anchored and needs a digit, so "- ADR-12: Queue"
    // yields "ADR-12: Queue", while "- ADR-x" and an indented line are skipped.
    static const QRegularExpression adr(QStringLiteral(R"(^- ADR-\d)"));
    QStringList lines;
    for (const QString &line : markdown.split(u'\n')) {
        if (adr.match(line).hasMatch())
            lines.append(line.mid(2));
    }
    return lines;
}

AdrLine adrLine(const QString &line)
{
    // Only the first colon splits, so "ADR-3: Cache: local" gives "ADR-3" and "Cache: local". A
    // line without a colon becomes the identifier with an empty title.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return {line, {}};
    QString title = line.mid(colon + 1);
    // Spaces and tabs only: the title keeps any other white space it has.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    qsizetype start = 0;
    qsizetype end = title.size();
    while (start < end && blank(title.at(start)))
        ++start;
    while (end > start && blank(title.at(end - 1)))
        --end;
    return {line.left(colon), title.mid(start, end - start)};
}

QString tlDay(const QString &date, const QString &today)
{
    if (date == today)
        return QStringLiteral("Today");
    const QString label = Days::shortLabel(date);
    return label.isEmpty() ? date : label;
}

std::optional<ArchitectureState> architecture(const ProjectModel &model)
{
    const std::optional<FileRow> document = doc(model, QStringLiteral("architecture"));
    if (!document)
        return std::nullopt;
    const QList<Version> versions = model.versions().value(document->id);
    if (versions.isEmpty())
        return std::nullopt;
    // The first version serves as the base until a version that isn't a draft is found, so the
    // base is filled even when all versions are drafts.
    ArchitectureState state{*document, versions.first(), std::nullopt, {}, {}};
    const auto approved = std::find_if(versions.crbegin(), versions.crend(), [](const Version &v) { return !v.isDraft(); });
    if (approved != versions.crend())
        state.base = *approved;
    // A lone draft is already the base, so it isn't reported as a draft too and adds no bullets.
    // With v2 approved and v3 a draft, the base is v2 and the draft v3. The base must be settled
    // before this step, because the added bullets are measured against it.
    if (versions.size() >= 2 && versions.last().isDraft()) {
        state.draft = versions.last();
        state.added = addedBullets(state.base.content, state.draft->content);
    }
    state.text = state.draft ? state.draft->content : state.base.content;
    return state;
}

QList<PendingRow> pendingRows(const ProjectModel &model, const QHash<QString, Person> &people, const QString &today)
{
    // Stays empty when the user isn't a member of the project; canApprove then decides on no roles
    // at all.
    QList<Role> roles;
    if (const std::optional<Member> member = model.project().member(model.meId()))
        roles = member->roles;
    QList<FileRow> drafts;
    for (const FileRow &file : model.files()) {
        if (file.kind != QLatin1String("markdown") || !file.docRole
            || (*file.docRole != QLatin1String("architecture") && *file.docRole != QLatin1String("readiness")))
            continue;
        // A document whose only version is a draft is left out: approval is offered here only for
        // a draft that follows an earlier version.
        const auto versions = model.versions().constFind(file.id);
        if (versions == model.versions().cend() || versions->size() < 2 || !versions->last().isDraft())
            continue;
        if (canApprove(roles, file.docRole))
            drafts.append(file);
    }
    // Names by code point; equal names by id, so the order doesn't follow the hash.
    std::sort(drafts.begin(), drafts.end(), [](const FileRow &a, const FileRow &b) {
        const int byName = QString::compare(a.name, b.name, Qt::CaseSensitive);
        return byName != 0 ? byName < 0 : a.id < b.id;
    });
    QList<PendingRow> rows;
    for (const FileRow &file : std::as_const(drafts)) {
        // Taking the last version is sound because the filter above kept only files with at least
        // two.
        const Version last = model.versions().value(file.id).last();
        rows.append({file.id, QStringLiteral("%1 v%2").arg(file.name, QString::number(last.v)), last.note, true, last.v});
    }
    // Without a running sprint, sprintStats falls back to stories in no sprint, so their reviews
    // are listed instead. These rows follow the drafts and aren't sorted with them.
    for (const StoryRow &story : sprintStats(model, today).inReview) {
        const QString owner = model.ownerName(story.meta.owner, people);
        const QString first = owner.split(u' ').value(0);
        rows.append({story.id, QStringLiteral("Code review: ") + story.meta.key,
                     QStringLiteral("%1 \u00b7 %2 asked for review").arg(story.title, first), false, 0});
    }
    return rows;
}

QList<DecisionEntry> decisionEntries(const QString &markdown)
{
    // Accepts "**" at the very start of a line or right after "- "; bold text further in doesn't
    // make an entry.
    static const QRegularExpression bold(QStringLiteral(R"(^(- )?\*\*)"));
    const auto trimmed = [](QString part) {
        qsizetype start = 0;
        qsizetype end = part.size();
        // Line break characters don't count as blank, so a carriage return left at the end by the
        // split stays in the text and stops the trimming there.
        const auto blank = [](QChar c) { return c.isSpace() && c != u'\n' && c != u'\r'; };
        while (start < end && blank(part.at(start)))
            ++start;
        while (end > start && blank(part.at(end - 1)))
            --end;
        return part.mid(start, end - start);
    };
    QList<DecisionEntry> entries;
    for (const QString &line : markdown.split(u'\n')) {
        if (!bold.match(line).hasMatch())
            continue;
        const QString entry = line.startsWith(QLatin1String("- ")) ? line.mid(2) : line;
        // For "- **Storage** · Keep ADR-2 · later" the label is "Storage", the text "Keep ADR-2",
        // and the entry is emphasised; a third part isn't used.
        const QStringList parts = entry.split(u'\u00b7');
        QString label = trimmed(parts.first());
        label.remove(u'*');
        // Without a separator the whole entry serves as the text, asterisks included, while the
        // label has them removed.
        if (parts.size() < 2) {
            entries.append({label, entry, false});
            continue;
        }
        const QString text = trimmed(parts.at(1));
        entries.append({label, text, text.contains(QLatin1String("ADR"))});
    }
    return entries;
}

QList<Risk> storyRisks(const ProjectModel &model)
{
    QList<Risk> risks = model.risks();
    // Filters the local list only. A risk goes when it names no story, or when its story's file is
    // no longer in the project.
    risks.removeIf([&](const Risk &risk) { return !risk.storyId || !model.files().contains(*risk.storyId); });
    return risks;
}

CodingFigures codingFigures(const QList<CodeSession> &sessions)
{
    CodingFigures figures;
    QList<CodeSession> asking;
    QList<CodeSession> running;
    QList<CodeSession> drafts;
    for (const CodeSession &session : sessions) {
        // Being live is tested first, so a session counts as running or as a draft but not both.
        // One that is neither live nor "pr_open" is ignored.
        if (session.isLive()) {
            ++figures.running;
            (session.status == QLatin1String("asking") ? asking : running).append(session);
        } else if (session.status == QLatin1String("pr_open")) {
            ++figures.drafts;
            drafts.append(session);
        }
    }
    figures.listed = asking + running + drafts;
    // Only the list is cut; the counts keep their full values. Four asking, three other live and
    // two drafts give running 7 and drafts 2, with the four asking and two of the live ones
    // listed.
    if (figures.listed.size() > 6)
        figures.listed.resize(6);
    return figures;
}

bool maySwitchOnCoding(const ProjectModel &model)
{
    const std::optional<Member> member = model.project().member(model.meId());
    // Membership is checked before the member is read, so a user outside the project gets false.
    return member && (member->admin || member->roles.contains(Role::pm) || member->roles.contains(Role::techLead));
}

} // namespace Homes
