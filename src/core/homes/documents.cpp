/*
 * Works out what state a project's documents are in and which files play which role, reading
 * everything from the model's files and versions. docState and current both look up the version
 * list by file id, and an unknown id gives an empty list instead of a failure. doc and livingDocs
 * share the markdown test and the byName order, so equal names are settled alike in both. Only the
 * constant label and order tables outlive a call.
 */
#include "core/homes/documents.h"

#include "core/project/project_model.h"

#include <algorithm>

namespace Homes {

std::optional<QString> docLabel(const QString &role)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("brainstorm"), QStringLiteral("Brainstorm")},
        {QStringLiteral("research"), QStringLiteral("Research")},
        {QStringLiteral("brief"), QStringLiteral("Product brief")},
        {QStringLiteral("prd"), QStringLiteral("Product requirements")},
        {QStringLiteral("ux"), QStringLiteral("UX design")},
        {QStringLiteral("architecture"), QStringLiteral("Architecture")},
        {QStringLiteral("epics"), QStringLiteral("Epics and stories")},
        {QStringLiteral("readiness"), QStringLiteral("Readiness check")},
        {QStringLiteral("story"), QStringLiteral("Story")},
        {QStringLiteral("change"), QStringLiteral("Change request")},
        {QStringLiteral("decisions"), QStringLiteral("Decision log")},
        {QStringLiteral("doc"), QStringLiteral("Doc")},
    };
    const auto found = labels.constFind(role);
    if (found == labels.constEnd())
        return std::nullopt;
    return *found;
}

const QStringList &docOrder()
{
    static const QStringList order{QStringLiteral("research"), QStringLiteral("brief"),
                                   QStringLiteral("prd"),      QStringLiteral("ux"),
                                   QStringLiteral("architecture"), QStringLiteral("epics"),
                                   QStringLiteral("readiness")};
    return order;
}

DocState docState(const ProjectModel &model, const QString &fileId)
{
    const QList<Version> versions = model.versions().value(fileId);
    if (versions.isEmpty())
        return DocState::empty;
    const bool pending = versions.last().isDraft();
    const bool anyFinal = std::any_of(versions.cbegin(), versions.cend(), [](const Version &v) { return !v.isDraft(); });
    // Among drafts alone the last one decides: a first draft with text followed by a blank second
    // draft still gives empty.
    if (!anyFinal)
        return versions.last().content.trimmed().isEmpty() ? DocState::empty : DocState::draft;
    return pending ? DocState::revising : DocState::approved;
}

std::optional<Version> current(const ProjectModel &model, const QString &fileId)
{
    const QList<Version> versions = model.versions().value(fileId);
    // Searches from the end: with versions 1 and 2 final and 3 a draft, version 2 is returned.
    for (auto it = versions.crbegin(); it != versions.crend(); ++it) {
        if (!it->isDraft())
            return *it;
    }
    if (versions.isEmpty())
        return std::nullopt;
    return versions.first();
}

namespace {

bool isMarkdown(const FileRow &file)
{
    return file.kind == QLatin1String("markdown");
}

//! Code-point order of canonically composed names, then ids.
bool byName(const FileRow &a, const FileRow &b)
{
    // Composing first makes an accented letter equal to the same letter written as base plus
    // combining mark; such names then fall through to the id.
    const QString left = a.name.normalized(QString::NormalizationForm_C);
    const QString right = b.name.normalized(QString::NormalizationForm_C);
    if (left != right)
        return left < right;
    return a.id < b.id;
}

} // namespace

std::optional<FileRow> doc(const ProjectModel &model, const QString &role)
{
    const QString fixedId = role == QLatin1String("architecture") ? QStringLiteral("arch") : role;
    const auto fixed = model.files().constFind(fixedId);
    // The file with the fixed id wins over any other. Being markdown is enough for it, even when
    // its docRole is unset or different.
    if (fixed != model.files().constEnd() && (fixed->docRole == role || isMarkdown(*fixed)))
        return *fixed;
    std::optional<FileRow> best;
    for (const FileRow &file : model.files()) {
        // Keeps the smallest by name, so the order in which the files are walked does not decide
        // the result.
        if (file.docRole == role && !file.story && isMarkdown(file) && (!best || byName(file, *best)))
            best = file;
    }
    return best;
}

QList<FileRow> livingDocs(const ProjectModel &model)
{
    QList<FileRow> result;
    for (const FileRow &file : model.files()) {
        if (isMarkdown(file) && docOrder().contains(file.docRole.value_or(QString())))
            result.append(file);
    }
    std::sort(result.begin(), result.end(), [](const FileRow &a, const FileRow &b) {
        // The filter above admits only roles listed in docOrder, so docRole holds a value here and
        // indexOf finds it.
        const qsizetype left = docOrder().indexOf(*a.docRole);
        const qsizetype right = docOrder().indexOf(*b.docRole);
        if (left != right)
            return left < right;
        return byName(a, b);
    });
    return result;
}

std::optional<QString> boardFileId(const ProjectModel &model)
{
    std::optional<QString> best;
    for (const FileRow &file : model.files()) {
        if (file.kind == QLatin1String("board") && (!best || file.id < *best))
            best = file.id;
    }
    return best;
}

} // namespace Homes
