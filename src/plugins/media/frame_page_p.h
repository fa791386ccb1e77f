#pragma once

#include <QElapsedTimer>
#include <QWebEnginePage>

//! The page of an EngineBody: keeps the main frame on the page it was given and sends
//! links the user follows to http or https addresses to the desktop's browser.
class FramePage : public QWebEnginePage
{
    Q_OBJECT
public:
    FramePage(QWebEngineProfile *profile, QObject *parent);

    //! HTML text may not be redirected; a web address may, within the web.
    void setPageIsHtml(bool html) { m_html = html; }
    //! The user pressed a key or a button in the page just now.
    void noteUserInput();
    //! Whether a link navigation may be the user's: input within the last moments.
    bool userActedRecently() const;

Q_SIGNALS:
    void navigationRefused(const QUrl &url);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    static constexpr qint64 userActionMs = 2000;

    bool m_html = false;
    QElapsedTimer m_lastInput;
};

//! Opens `url` in the desktop's browser when it is an http or https address.
//! Returns whether it was handed on.
bool openInBrowser(const QUrl &url);
