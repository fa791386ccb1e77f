#include "core/edits/edit_text.h"

#include "core/project/tree.h"

#include <QRegularExpression>

namespace EditText {

std::optional<QString> withStatusLine(const QString &content, const QString &line)
{
    // The line ends before a carriage return, so documents with CRLF line ends keep them.
    static const QRegularExpression statusLine(QStringLiteral("^\\*\\*Status:\\*\\*[^\\r\\n]*"),
                                               QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = statusLine.match(content);
    if (!match.hasMatch())
        return std::nullopt;
    return QString(content).replace(match.capturedStart(), match.capturedLength(), line);
}

QString pathText(const ProjectModel::Files &files, const QString &id)
{
    return Tree::path(files, id).join(u'/');
}

} // namespace EditText
