#pragma once

#include <QUrl>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;
namespace Media {
class WebBody;
}

//! A web page or a piece of HTML shown in an embedded browser that stays on what it
//! was given: a private profile of its own (nothing kept, nothing shared with other
//! frames), no navigation away, no access to local files, no pop-up windows. A link
//! the user follows to an http or https address opens in the desktop's browser; the
//! same jump made by a script on its own is refused. The browser comes from the media
//! module, loaded with the first source.
class WebFrame : public QWidget
{
    Q_OBJECT
public:
    //! A web address or HTML text; equal when the same case with an equal value.
    struct Source
    {
        static Source url(const QUrl &address) { return {false, address, {}}; }
        static Source html(const QString &text) { return {true, {}, text}; }

        bool isHtml = false;
        QUrl address;
        QString text;

        friend bool operator==(const Source &, const Source &) = default;
    };

    //! Whether the embedded browser can start in this process. When it can't, or the
    //! media module is missing, a frame shows a sentence saying why in place of the page.
    static bool canStart();

    explicit WebFrame(QWidget *parent = nullptr);
    ~WebFrame() override;

    //! Loads `source` unless it equals the source loaded last, so showing the same
    //! source again keeps the page as the user left it. HTML of any size loads; it
    //! has no base address that serves anything: relative references fail.
    void setSource(const Source &source);
    //! The source most recently handed to the browser; none before the first.
    std::optional<Source> loaded() const { return m_loaded; }
    //! The sentence shown in place of the page; empty while the browser shows it.
    QString note() const;

Q_SIGNALS:
    //! A navigation the frame did not let happen (links the user followed to the
    //! web included: those open in the browser instead).
    void navigationRefused(const QUrl &url);

private:
    Media::WebBody *body();
    void showNote(const QString &text);

    QVBoxLayout *m_layout;
    Media::WebBody *m_body = nullptr;
    QLabel *m_note = nullptr;
    std::optional<Source> m_loaded;
};
