/*
 * Maps a file row to a symbol name by testing from the most specific fact to the least: folder,
 * story data, kind, then the extension table. The first match wins, so the order of the tests is
 * part of the result.
 */
#include "views/project/file_icon.h"

#include "core/rows/file_rows.h"


namespace FileIcon {

namespace {

// The text after the last dot of the last path component, lower-cased.
QString extension(const QString &name)
{
    // Cutting to the last component first keeps dots in folder names out: "v1.2/readme" has no
    // extension, while "a/b.tar.GZ" gives "gz".
    const QString last = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1).toLower();
}

struct ByExtension
{
    std::initializer_list<const char *> extensions;
    const char *symbol;
};

// Entries must be lower case, because extension() lowers the name and the comparison is exact.
const ByExtension byExtension[] = {
    {{"pdf"}, "doc.richtext"},
    {{"doc", "docx", "pages"}, "doc.text.fill"},
    {{"xls", "xlsx", "csv", "numbers", "ods"}, "tablecells"},
    {{"ppt", "pptx", "key"}, "rectangle.on.rectangle"},
    {{"png", "jpg", "jpeg", "gif", "heic", "webp", "svg"}, "photo"},
    {{"mp4", "mov", "m4v", "webm"}, "film"},
    {{"mp3", "m4a", "wav"}, "waveform"},
    {{"html", "htm"}, "macwindow"},
    {{"zip"}, "doc.zipper"},
    {{"json", "yml", "yaml", "ts", "tsx", "js", "swift", "py", "sql"}, "chevron.left.forwardslash.chevron.right"},
};

} // namespace

QString symbol(const FileRow *node)
{
    if (!node)
        return QStringLiteral("doc");
    if (node->isFolder())
        return QStringLiteral("folder");
    const QString ext = extension(node->name);
    // Must come before the story test, since an epic also carries story data and would otherwise
    // get the checklist.
    if ((node->story && node->story->type == QLatin1String("epic")) || ext == QLatin1String("epic"))
        return QStringLiteral("flag");
    if (node->story || ext == QLatin1String("story"))
        return QStringLiteral("checklist");
    // The kind outranks the name: a board called "plan.pdf" still gets the board symbol.
    if (node->kind == QLatin1String("board"))
        return QStringLiteral("rectangle.split.3x1");
    if (node->kind == QLatin1String("figma"))
        return QStringLiteral("square.on.square");
    if (node->kind == QLatin1String("markdown"))
        return QStringLiteral("doc.text");
    for (const ByExtension &row : byExtension) {
        for (const char *candidate : row.extensions) {
            if (ext == QLatin1String(candidate))
                return QString::fromLatin1(row.symbol);
        }
    }
    return QStringLiteral("doc");
}

} // namespace FileIcon
