/*
 * Takes from a ProjectModel the milestones, high risks and decision records that a stakeholder
 * summary shows. Each call reads the model again, and no result is kept between calls. Decisions
 * take the longest path: the document, then its current version, then decisionLines(), which works
 * on plain text and needs no model.
 */
#include "core/homes/client_summary.h"

#include "core/homes/documents.h"
#include "core/project/project_model.h"

#include <QRegularExpression>

#include <algorithm>

namespace Homes {

QList<Milestone> milestones(const ProjectModel &model)
{
    return model.factList<Milestone>(QStringLiteral("milestones")).value_or(QList<Milestone>());
}

qsizetype reachedCount(const QList<Milestone> &milestones)
{
    return std::count_if(milestones.cbegin(), milestones.cend(),
                         [](const Milestone &milestone) { return milestone.state == QLatin1String("done"); });
}

QList<Risk> highRisks(const ProjectModel &model)
{
    QList<Risk> risks = model.risks();
    risks.removeIf([](const Risk &risk) { return risk.severity != QLatin1String("high"); });
    return risks;
}

QList<DecisionLine> decisionLines(const QString &markdown, qsizetype limit)
{
    // The pattern takes in the whitespace on both sides of the dot, so the pieces need no trimming
    // there.
    static const QRegularExpression dot(QStringLiteral(R"(\s*\x{00b7}\s*)"),
                                        QRegularExpression::UseUnicodePropertiesOption);
    QList<DecisionLine> result;
    for (const QStringView line : QStringView(markdown).tokenize(u'\n', Qt::SkipEmptyParts)) {
        // Only accepted lines count toward the limit, and a limit of 0 yields nothing.
        if (result.size() >= limit)
            break;
        if (!line.startsWith(u"- **"))
            continue;
        const QString entry = line.mid(2).toString();
        if (!entry.contains(QLatin1String("ADR-")))
            continue;
        QStringList parts = entry.split(dot, Qt::SkipEmptyParts);
        DecisionLine decision;
        if (!parts.isEmpty())
            decision.label = parts.takeFirst().remove(u'*');
        // The pieces after the label are joined again with uniform spacing. A line without a
        // middle dot becomes all label and leaves the text empty.
        decision.text = parts.join(QStringLiteral(" \u00b7 "));
        result.append(decision);
    }
    return result;
}

QList<DecisionLine> recentDecisions(const ProjectModel &model)
{
    const std::optional<FileRow> document = doc(model, QStringLiteral("decisions"));
    if (!document)
        return {};
    const std::optional<Version> version = current(model, document->id);
    return version ? decisionLines(version->content) : QList<DecisionLine>();
}

} // namespace Homes
