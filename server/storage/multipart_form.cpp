/*
 * Turns a multipart/form-data body held in memory into text fields and one file. The header value
 * supplies the boundary, and read() walks the body from delimiter to delimiter, splitting each
 * part into header lines and content; the part's disposition decides whether the content is a
 * field or the file. Problems are reported in the form's error text instead of being thrown, and
 * parts read before the problem stay in the result, so callers have to look at the error first.
 */
#include "multipart_form.h"

#include <QByteArrayView>

namespace Server {

namespace {

constexpr qsizetype maxBoundaryLength = 70;

QByteArray mediaType(const QByteArray &value)
{
    const qsizetype end = value.indexOf(';');
    return (end < 0 ? value : value.first(end)).trimmed().toLower();
}

// The parameters of a header value such as `form-data; name="a;b"; filename=x`, by lower-case
// name; the first of a repeated name.
QHash<QByteArray, QByteArray> parameters(const QByteArray &value)
{
    // `at` stands on the semicolon before the next parameter, and -1 ends the loop. In `form-data;
    // name="a;b"; filename=x` the text before the first semicolon is skipped and the quotes keep
    // `a;b` whole.
    QHash<QByteArray, QByteArray> found;
    qsizetype at = value.indexOf(';');
    while (at >= 0) {
        ++at;
        const qsizetype equals = value.indexOf('=', at);
        const qsizetype semicolon = value.indexOf(';', at);
        // A piece without its own equals sign is skipped; otherwise `; foo; name=x` would yield a
        // parameter called `foo; name`.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            at = semicolon;
            continue;
        }
        const QByteArray name = value.sliced(at, equals - at).trimmed().toLower();
        at = equals + 1;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t'))
            ++at;
        QByteArray text;
        if (at < value.size() && value[at] == '"') {
            for (++at; at < value.size() && value[at] != '"'; ++at) {
                if (value[at] == '\\' && at + 1 < value.size())
                    ++at;
                text.append(value[at]);
            }
            at = value.indexOf(';', at);
        } else {
            const qsizetype end = value.indexOf(';', at);
            text = value.sliced(at, (end < 0 ? value.size() : end) - at).trimmed();
            at = end;
        }
        if (!found.contains(name))
            found.insert(name, text);
    }
    return found;
}

} // namespace

bool MultipartForm::isForm(const QByteArray &contentType)
{
    return mediaType(contentType) == "multipart/form-data";
}

MultipartForm MultipartForm::read(const QByteArray &contentType, const QByteArray &body)
{
    MultipartForm form;
    // Parameter names are lower-cased but values keep their case, as the boundary has to match the
    // body byte for byte.
    const QByteArray boundary = parameters(contentType).value("boundary");
    if (boundary.isEmpty() || boundary.size() > maxBoundaryLength) {
        form.error = QStringLiteral("Multipart: Boundary not found");
        return form;
    }
    // Every delimiter but a first one that opens the body follows a line break.
    const QByteArray delimiter = "\r\n--" + boundary;
    const QByteArrayView whole(body);
    // A delimiter at the very start has no line break before it, so it is compared, and then
    // stepped over, without its first two bytes.
    const bool opensBody = whole.startsWith(QByteArrayView(delimiter).sliced(2));
    qsizetype at = opensBody ? 0 : whole.indexOf(delimiter);
    if (at < 0) {
        form.error = QStringLiteral("Unexpected end of form");
        return form;
    }
    at += opensBody ? delimiter.size() - 2 : delimiter.size();
    // Two dashes right after a delimiter mark the closing one, and whatever follows it is ignored.
    // Parts skipped further down count towards the limit too.
    for (int parts = 0; !whole.sliced(at).startsWith("--"); ++parts) {
        if (parts == maxParts) {
            form.error = QStringLiteral("The form has more than %1 parts").arg(maxParts);
            return form;
        }
        while (at < whole.size() && (whole[at] == ' ' || whole[at] == '\t'))
            ++at;
        if (!whole.sliced(at).startsWith("\r\n")) {
            form.error = QStringLiteral("Malformed part header");
            return form;
        }
        at += 2;
        const qsizetype next = whole.indexOf(delimiter, at);
        if (next < 0) {
            form.error = QStringLiteral("Unexpected end of form");
            return form;
        }
        // Header lines, a blank line, then the content up to the next delimiter.
        const QByteArrayView part = whole.sliced(at, next - at);
        // A part that opens with a line break has no headers: its content starts after 2 bytes,
        // otherwise after the 4 bytes that end the headers.
        const qsizetype headersEnd = part.startsWith("\r\n") ? 0 : part.indexOf("\r\n\r\n");
        if (headersEnd < 0) {
            form.error = QStringLiteral("Malformed part header");
            return form;
        }
        const QByteArrayView content = part.sliced(headersEnd == 0 ? 2 : headersEnd + 4);
        QByteArray disposition, type;
        for (const QByteArray &line : part.first(headersEnd).toByteArray().split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0) {
                form.error = QStringLiteral("Malformed part header");
                return form;
            }
            const QByteArray name = line.first(colon).trimmed().toLower();
            if (name == "content-disposition")
                disposition = line.sliced(colon + 1).trimmed();
            else if (name == "content-type")
                type = line.sliced(colon + 1).trimmed();
        }
        at = next + delimiter.size();
        if (mediaType(disposition) != "form-data")
            continue;
        const QHash<QByteArray, QByteArray> names = parameters(disposition);
        // The presence of a file name makes a part a file, even when the name is empty. Later
        // files are dropped.
        if (names.contains("filename") || names.contains("filename*")) {
            if (!form.file)
                form.file = File{content.toByteArray(), type};
        } else if (!form.fields.contains(names.value("name"))) {
            form.fields.insert(names.value("name"), content.toByteArray());
        }
    }
    return form;
}

} // namespace Server
