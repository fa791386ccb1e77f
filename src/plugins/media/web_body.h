#pragma once

#include "platform/media/media_module.h"

#include <QPointer>
#include <QWidget>

class QTimer;
class QWebEngineProfile;
class QWebEngineView;
class FramePage;
class HtmlServer;

//! The embedded browser of a web frame: a private profile of its own (nothing kept,
//! nothing shared with other frames), no navigation away, no access to local files, no
//! pop-up windows. A link the user follows to an http or https address opens in the
//! desktop's browser; the same jump made by a script on its own is refused.
class EngineBody : public QWidget, public Media::WebBody
{
    Q_OBJECT
public:
    EngineBody(QWidget *parent, std::function<void(const QUrl &)> refused);
    ~EngineBody() override;

    QWidget *widget() override { return this; }
    void showHtml(const QString &html) override;
    void showUrl(const QUrl &url) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchInput();

    QWebEngineProfile *m_profile;
    FramePage *m_page;
    QWebEngineView *m_view;
    QTimer *m_timeout;
    HtmlServer *m_server;
    QPointer<QWidget> m_input;
};

//! Must run before the web engine starts, which it does with the first profile.
void registerHtmlScheme();
