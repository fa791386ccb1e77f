#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class QTimer;
class QWebEngineProfile;
class QWebEngineView;
class FramePage;
class HtmlServer;

//! A web page or a piece of HTML shown in an embedded browser that stays on what it
//! was given: a private profile of its own (nothing kept, nothing shared with other
//! frames), no navigation away, no access to local files, no pop-up windows. A link
//! the user follows to an http or https address opens in the desktop's browser; the
//! same jump made by a script on its own is refused.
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

    //! Whether the embedded browser can start in this process. When it can't, a frame
    //! shows a sentence saying why in place of the page.
    static bool canStart();

    explicit WebFrame(QWidget *parent = nullptr);
    ~WebFrame() override;

    //! Loads `source` unless it equals the source loaded last, so showing the same
    //! source again keeps the page as the user left it. HTML of any size loads; it
    //! has no base address that serves anything: relative references fail.
    void setSource(const Source &source);
    //! The source most recently handed to the browser; none before the first.
    std::optional<Source> loaded() const { return m_loaded; }

    //! The browser's view and profile; none when the browser can't start.
    QWebEngineView *view() const { return m_view; }
    QWebEngineProfile *profile() const { return m_profile; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    //! A navigation the frame did not let happen (links the user followed to the
    //! web included: those open in the browser instead).
    void navigationRefused(const QUrl &url);

private:
    void watchInput();

    QWebEngineProfile *m_profile = nullptr;
    FramePage *m_page = nullptr;
    QWebEngineView *m_view = nullptr;
    QTimer *m_timeout = nullptr;
    HtmlServer *m_server = nullptr;
    QPointer<QWidget> m_input;
    std::optional<Source> m_loaded;
};
