#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

//! A place in a project by names: "p", the workspace slug, the project slug and the
//! names of the path, one address segment each (vantoly://p/… or <site>/p/…).
struct ProjectLink
{
    QString workspace;
    QString project;
    QStringList path; //!< folder names and the file name, from the top level; may be empty

    //! The link in \a url, or no value. With the scheme "vantoly" the host stands in for
    //! the first path segment; with any other scheme the host is not looked at.
    static std::optional<ProjectLink> fromUrl(const QUrl &url);

    //! The parts of an incoming address: for the scheme "vantoly" the host (still
    //! encoded), then the percent-decoded path segments, leaving out empty ones and any
    //! that decode to a lone "/".
    static QStringList parts(const QUrl &url);

    //! The web address under \a site. Each name is one segment: characters a path does
    //! not allow, and "/", are percent-encoded, so fromUrl() gives the same names back.
    QUrl web(const QUrl &site) const;

    friend bool operator==(const ProjectLink &, const ProjectLink &) = default;
};
