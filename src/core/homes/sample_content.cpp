/*
 * Checks for the sample change request and finds first names for the homes' texts, falling back to
 * a general phrase when the project yields no product owner's name.
 */
#include "core/homes/sample_content.h"

#include "core/project/project_model.h"

namespace Homes {

bool hasChangeRequest(const ProjectModel &model)
{
    return model.files().contains(changeRequestId);
}

QString productOwnerName(const ProjectModel &model, const QHash<QString, Person> &people)
{
    for (const Member &member : model.project().members) {
        if (!member.roles.contains(Role::po))
            continue;
        // A product owner without a person entry, or with a blank name, is passed over so that a
        // later one can still supply the name.
        const auto person = people.constFind(member.personId);
        if (person == people.constEnd())
            continue;
        const QString first = person->name.section(u' ', 0, 0, QString::SectionSkipEmpty);
        if (!first.isEmpty())
            return first;
    }
    return QStringLiteral("the product owner");
}

QString SampleTeam::qaFirstName()
{
    return QString(qaEngineer).section(u' ', 0, 0);
}

} // namespace Homes
