#include "plugins/media/media_plugin.h"

#include "plugins/media/media_capture.h"
#include "plugins/media/pdf_pages.h"
#include "plugins/media/playback.h"
#include "plugins/media/web_body.h"

#include <QCoreApplication>
#include <QOpenGLContext>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

MediaPlugin::MediaPlugin()
{
    // The web engine draws through a context shared with Qt's own. A program linked to it
    // has that context made as its application starts; here it is made when the engine
    // first loads, before any page, and the start is spared the graphics libraries.
    if (!qt_gl_global_share_context()) {
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    // Made before any frame, so before the web engine starts.
    registerHtmlScheme();
}

Media::WebBody *MediaPlugin::webBody(QWidget *parent, std::function<void(const QUrl &)> refused)
{
    return new EngineBody(parent, std::move(refused));
}

QWidget *MediaPlugin::pdfPages(const QString &path)
{
    return PdfPages::open(path);
}

std::unique_ptr<Media::Playback> MediaPlugin::playback(const QUrl &url, bool video, Media::Playback::Events events)
{
    return std::make_unique<MediaPlayback>(url, video, std::move(events));
}

std::unique_ptr<Audio::Capture> MediaPlugin::capture()
{
    return std::make_unique<Audio::MediaCapture>();
}
