/*
 * Translates between addresses and the names of a place in a project. fromUrl() picks the names
 * out of the list parts() makes, and web() joins them again, encoding each name on its own.
 */
#include "core/account/project_link.h"

namespace {

// Characters besides the unreserved ones that a path segment may hold as they are.
const QByteArray kSegmentAllowed = QByteArrayLiteral("!$&'()*+,;=:@");

} // namespace

QStringList ProjectLink::parts(const QUrl &url)
{
    // Split while still encoded, so that an encoded "/" stays inside its name.
    QStringList segments;
    if (url.scheme() == QLatin1String("vantoly") && !url.host().isEmpty())
        segments.append(url.host(QUrl::FullyEncoded));
    const QStringList encoded = url.path(QUrl::FullyEncoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &segment : encoded) {
        const QString name = QUrl::fromPercentEncoding(segment.toUtf8());
        if (name != QLatin1String("/"))
            segments.append(name);
    }
    return segments;
}

std::optional<ProjectLink> ProjectLink::fromUrl(const QUrl &url)
{
    const QStringList segments = parts(url);
    // "p", "acme", "shop", "docs" gives workspace "acme", project "shop" and path "docs"; with
    // three segments the path is empty.
    if (segments.size() < 3 || segments.first() != QLatin1String("p"))
        return std::nullopt;
    return ProjectLink{segments.at(1), segments.at(2), segments.mid(3)};
}

QUrl ProjectLink::web(const QUrl &site) const
{
    QString path = site.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += QLatin1Char('p');
    for (const QString &name : QStringList{workspace, project} + this->path)
        path += QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(name, kSegmentAllowed));
    QUrl url = site;
    // The path is already encoded. The default mode would take it as plain text and turn "%2F"
    // into "%252F".
    url.setPath(path, QUrl::StrictMode);
    return url;
}
