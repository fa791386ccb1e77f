#pragma once

#include "platform/audio/audio_capture.h"

#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>
#include <memory>

class QImage;
class QWidget;

namespace Media {

//! The embedded browser inside a web frame, showing one source at a time.
class WebBody
{
public:
    virtual ~WebBody() = default;
    //! The browser's widget, owned by the parent it was made with.
    virtual QWidget *widget() = 0;
    //! Loads HTML text; it has no base address that serves anything.
    virtual void showHtml(const QString &html) = 0;
    //! Loads a web address or a local page, given up when it hasn't loaded within a minute.
    virtual void showUrl(const QUrl &url) = 0;
};

//! A sound or video file played from its address.
class Playback
{
public:
    enum class State { stopped, playing, paused };
    //! Called as playback goes; `frame` only for video, and never with an empty picture.
    struct Events
    {
        std::function<void()> timing; // position or length changed
        std::function<void()> state;
        std::function<void()> failed;
        std::function<void(const QImage &)> frame;
    };

    virtual ~Playback() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 milliseconds) = 0;
    virtual qint64 position() const = 0;
    //! Zero until the length is known.
    virtual qint64 duration() const = 0;
    virtual State state() const = 0;
    virtual QUrl source() const = 0;
};

//! What the media plugin brings: the web engine, PDF pages, sound and video, the
//! microphone. Loaded when first asked for, so a session that shows none of them never
//! maps those libraries.
class Module
{
public:
    virtual ~Module() = default;

    //! A browser under `parent` that stays on what it is given; `refused` hears each
    //! navigation it did not let happen.
    virtual WebBody *webBody(QWidget *parent, std::function<void(const QUrl &)> refused) = 0;
    //! The pages of the PDF file at `path`, fitted to the width; null when it can't be read.
    virtual QWidget *pdfPages(const QString &path) = 0;
    //! Plays `url` as soon as it is made, reporting through `events`.
    virtual std::unique_ptr<Playback> playback(const QUrl &url, bool video, Playback::Events events) = 0;
    //! The capture on the system's default microphone.
    virtual std::unique_ptr<Audio::Capture> capture() = 0;
};

//! The module, loaded on the first call from the plugin folder beside the executable;
//! null when it can't be loaded, with the reason in moduleError().
Module *module();
//! One sentence saying why the module isn't there; empty once it loaded.
QString moduleError();
//! Where the module is looked for: a folder relative to the executable's unless set.
QString moduleDirectory();
void setModuleDirectory(const QString &directory);

} // namespace Media

#define VantolyMediaModule_iid "app.vantoly.MediaModule/1"
Q_DECLARE_INTERFACE(Media::Module, VantolyMediaModule_iid)
