/*
 * Turns document roles, change request files and their stored details into the wording of the
 * delivery home. changeRequests() drives most of it: it selects and sorts the files, takes each
 * heading from the latest version's first line, and builds the detail from the fact "crMeta" or,
 * failing that, from the version's date through deliveryDay(). approverLabel() stands apart and
 * joins a role table with the project's members and the people loaded so far. The functions keep
 * no state and do not change the model.
 */
#include "core/homes/delivery_documents.h"

#include "core/homes/documents.h"
#include "core/project/project_model.h"
#include "core/text/localized_compare.h"

#include <algorithm>

namespace Homes {

namespace {

struct Approvers
{
    QList<Role> roles;
    QString text;
};

// Keeps the roles that may approve beside the words that name them, so a new document role needs
// one entry here. No value means the role has no known approver, which approverLabel() words as
// "approval".
std::optional<Approvers> approvers(const QString &docRole)
{
    if (docRole == u"brief" || docRole == u"prd" || docRole == u"epics" || docRole == u"story")
        return Approvers{{Role::po}, QStringLiteral("PO")};
    if (docRole == u"ux")
        return Approvers{{Role::po, Role::designer}, QStringLiteral("PO or designer")};
    if (docRole == u"architecture" || docRole == u"readiness")
        return Approvers{{Role::techLead}, QStringLiteral("tech lead")};
    return std::nullopt;
}

//! Spaces and tabs, not line breaks.
bool isBlank(QChar c)
{
    return c.isSpace() && c != u'\n' && c != u'\r' && c != u'\v' && c != u'\f' && c != QChar(0x85)
        && c != QChar(0x2028) && c != QChar(0x2029);
}

// Trims both ends but stops at a line break, because isBlank() refuses those characters. Blank
// input gives an empty string.
QString trimBlanks(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    return text.mid(from, to - from).toString();
}

} // namespace

QString approverLabel(const std::optional<QString> &docRole, const Project &project, const QHash<QString, Person> &people)
{
    const std::optional<Approvers> who = docRole ? approvers(*docRole) : std::nullopt;
    if (!who)
        return QStringLiteral("approval");
    QStringList names;
    for (const Member &member : project.members) {
        // any_of names a member once even when they hold several of the approving roles, such as
        // PO and designer for "ux".
        const bool approves = std::any_of(who->roles.cbegin(), who->roles.cend(),
                                          [&](Role role) { return member.roles.contains(role); });
        // A member whose person is not in the map is left out, so the label can fall back to the
        // role alone although the project has an approver.
        const auto person = people.constFind(member.personId);
        if (approves && person != people.cend())
            names.append(person->first());
    }
    if (names.isEmpty())
        return QStringLiteral("the ") + who->text;
    if (names.size() == 1)
        return QStringLiteral("%1 (%2)").arg(names.first(), who->text);
    // The last name is taken off before joining, so two names read "Ada or Bo" without a comma.
    // With several names the role's wording is dropped.
    const QString last = names.takeLast();
    return QStringLiteral("%1 or %2").arg(names.join(QStringLiteral(", ")), last);
}

QString deliveryDay(const QString &text, const QString &today)
{
    if (text == today)
        return QStringLiteral("Today");
    const QString label = Days::shortLabel(text);
    return label.isEmpty() ? text : label;
}

ChangeRequestHeading changeRequestHeading(const QString &content, const QString &name)
{
    QStringView line(content);
    if (const qsizetype feed = line.indexOf(u'\n'); feed >= 0)
        line = line.left(feed);
    // Just one "#" is removed, then the spaces after it.
    if (line.startsWith(u'#')) {
        line = line.mid(1);
        while (!line.isEmpty() && line.front().isSpace())
            line = line.mid(1);
    }
    QList<QStringView> pieces;
    if (line.contains(u'\u00b7')) {
        // At most two splits; an empty piece is dropped and does not count as one.
        qsizetype start = 0;
        // "CR-1 · Checkout · May" gives the pieces "CR-1 ", " Checkout " and, after the loop, "
        // May". Only the first two are used below, so text after a second dot never reaches the
        // title.
        for (qsizetype i = 0; i < line.size() && pieces.size() < 2; ++i) {
            if (line[i] != u'\u00b7')
                continue;
            if (i > start)
                pieces.append(line.mid(start, i - start));
            start = i + 1;
        }
        if (start < line.size())
            pieces.append(line.mid(start));
    }
    QString stem = name;
    if (stem.endsWith(QLatin1String(".md")))
        stem.chop(3);
    // Without a middle dot there are no pieces: the key becomes the file's stem, and the empty
    // title is replaced by the full name below.
    ChangeRequestHeading heading{pieces.isEmpty() ? stem : trimBlanks(pieces[0]),
                                 pieces.size() >= 2 ? trimBlanks(pieces[1]) : QString()};
    if (heading.title.isEmpty())
        heading.title = name;
    return heading;
}

QList<ChangeRequest> changeRequests(const ProjectModel &model, const QString &today)
{
    QList<const FileRow *> files;
    for (const FileRow &file : model.files()) {
        if (file.kind == QLatin1String("markdown") && file.docRole == QLatin1String("change"))
            files.append(&file);
    }
    // A positive order sorts first, which turns the names around. Equal names fall back to
    // ascending id, since std::sort does not keep the order of equal elements.
    std::sort(files.begin(), files.end(), [](const FileRow *a, const FileRow *b) {
        const int order = localizedStandardCompare(a->name, b->name);
        return order != 0 ? order > 0 : a->id < b->id;
    });
    const QJsonValue meta = model.facts().value(QLatin1String("crMeta"));
    QList<ChangeRequest> requests;
    for (const FileRow *file : std::as_const(files)) {
        const std::optional<Version> latest = model.latest(file->id);
        ChangeRequest request;
        request.id = file->id;
        // A file without versions passes empty text, so its heading comes from the file name
        // alone.
        request.heading = changeRequestHeading(latest ? latest->content : QString(), file->name);
        const QJsonValue entry = meta.toObject().value(file->id);
        // An entry counts as soon as it is an object. If "impact" or "from" is missing or not
        // text, its place in the detail stays empty rather than switching to the "Updated" form.
        if (meta.isObject() && entry.isObject()) {
            request.detail = QStringLiteral("%1 \u00b7 from %2")
                                 .arg(entry.toObject().value(QLatin1String("impact")).toString(),
                                      entry.toObject().value(QLatin1String("from")).toString());
        } else {
            request.detail = QStringLiteral("Updated ") + deliveryDay(latest ? latest->date : QString(), today);
        }
        request.approved = docState(model, file->id) == DocState::approved;
        requests.append(request);
    }
    return requests;
}

// Empty pieces are skipped, so doubled hyphens do not use up one of the two places. A name without
// a hyphen comes back whole.
QString storyKeyText(const QString &fileName)
{
    return fileName.split(u'-', Qt::SkipEmptyParts).mid(0, 2).join(u'-');
}

} // namespace Homes
