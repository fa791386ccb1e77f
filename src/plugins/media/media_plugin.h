#pragma once

#include "platform/media/media_module.h"

#include <QObject>

//! The media module as a plugin: the web engine, PDF, sound and video, the microphone.
class MediaPlugin : public QObject, public Media::Module
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VantolyMediaModule_iid)
    Q_INTERFACES(Media::Module)
public:
    MediaPlugin();

    Media::WebBody *webBody(QWidget *parent, std::function<void(const QUrl &)> refused) override;
    QWidget *pdfPages(const QString &path) override;
    std::unique_ptr<Media::Playback> playback(const QUrl &url, bool video, Media::Playback::Events events) override;
    std::unique_ptr<Audio::Capture> capture() override;
};
