/*
 * Completes a typed file name and derives a file's kind from its extension.
 */
#include "core/text/new_file.h"

#include "core/text/texts_p.h"

namespace NewFile {

QString name(const QString &typed)
{
    const QString trimmed = Texts::trimmedOfSpacesAndTabs(typed);
    return trimmed.contains(u'.') ? trimmed : trimmed + QStringLiteral(".md");
}

QString kind(const QString &fileName)
{
    const QString ext = extension(fileName);
    if (ext.isEmpty() || ext == u"md" || ext == u"mdx")
        return QStringLiteral("markdown");
    if (ext == u"csv" || ext == u"board")
        return ext;
    return QStringLiteral("text");
}

QString extension(const QString &fileName)
{
    // The extension of the last path component, as file browsers read it.
    QStringView name(fileName);
    // Trailing slashes go first, or the last component would be empty: "docs/a.MD/" gives "md".
    while (name.endsWith(u'/') && name.size() > 1)
        name.chop(1);
    name = name.sliced(name.lastIndexOf(u'/') + 1);
    // A leading dot counts too, so ".board" has the extension "board"; "notes." gives an empty
    // one.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.sliced(dot + 1).toString().toLower();
}

} // namespace NewFile
