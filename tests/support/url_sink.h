#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace TestSupport {

//! Records the addresses handed to the browser or a tool: set it as the URL handler of
//! a scheme with QDesktopServices::setUrlHandler(scheme, &sink, "open").
class UrlSink : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace TestSupport
