/*
 * Recognises a paragraph that is nothing but a design address and builds the page that embeds it.
 * link() extracts a candidate from the parsed paragraph and leaves the verdict to isDesign(),
 * which looks at host and path but not at the scheme.
 */
#include "core/markdown/design_link.h"

#include <QStringList>

namespace DesignLink {

namespace {

QString trimmedOfSpaces(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.sliced(start, end - start);
}

} // namespace

std::optional<QUrl> link(Markdown::Node paragraph)
{
    // children() leaves out the empty text nodes that autolinking produces, so a bare address
    // turned into a link still counts as one child.
    const QList<Markdown::Node> children = paragraph.children();
    if (children.size() != 1)
        return std::nullopt;
    const Markdown::Node child = children.front();
    QString candidate;
    if (child.kind() == Markdown::Kind::link && child.destination())
        candidate = *child.destination();
    else if (child.kind() == Markdown::Kind::text)
        candidate = trimmedOfSpaces(child.literal());
    else
        return std::nullopt;
    // Strict parsing rejects a malformed candidate instead of repairing it into an address.
    const QUrl url(candidate, QUrl::StrictMode);
    if (!url.isValid() || !isDesign(url))
        return std::nullopt;
    return url;
}

bool isDesign(const QUrl &url)
{
    static const QStringList kinds{QStringLiteral("file"),   QStringLiteral("design"), QStringLiteral("proto"),
                                   QStringLiteral("board"),  QStringLiteral("slides"), QStringLiteral("deck")};
    const QString own = QString::fromLatin1(host);
    const QString urlHost = url.host(QUrl::FullyEncoded);
    // The added dot makes the suffix match whole host labels: a subdomain passes, a longer name
    // that merely ends in the same letters does not.
    if (urlHost.isEmpty() || (urlHost != own && !urlHost.endsWith(u'.' + own)))
        return false;
    const QStringList segments = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts);
    return !segments.isEmpty() && kinds.contains(segments.front());
}

QUrl embed(const QUrl &url)
{
    QUrl page(QString::fromLatin1(endpoint));
    // Encoding turns a design's own "?a=1&b=2" into "%3Fa%3D1%26b%3D2", so its "&" cannot start
    // another item of the outer query.
    const QByteArray query = "embed_host=" + QUrl::toPercentEncoding(QString::fromLatin1(embedHost))
                             + "&url=" + QUrl::toPercentEncoding(url.toString(QUrl::FullyEncoded));
    page.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return page;
}

} // namespace DesignLink
