#include "plugins/media/web_body.h"

#include "plugins/media/frame_page_p.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

namespace {

bool isLocal(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("file") || scheme == QLatin1String("qrc");
}

bool isWeb(const QUrl &url)
{
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

//! Stands in for a window a page asked to open (a link with a target): its first
//! navigation goes to the browser, then it goes away.
class LinkCatcher : public QWebEnginePage
{
public:
    LinkCatcher(QWebEngineProfile *profile, FramePage *opener)
        : QWebEnginePage(profile, opener)
        , m_opener(opener)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool) override
    {
        if (!m_opener->userActedRecently() || !openInBrowser(url))
            Q_EMIT m_opener->navigationRefused(url);
        deleteLater();
        return false;
    }

private:
    FramePage *m_opener;
};

//! The scheme HTML text is served under. A data: address would do but for its size:
//! Chromium refuses one beyond 2 MB.
constexpr char htmlScheme[] = "vantoly-html";

} // namespace

void registerHtmlScheme()
{
    // Neither secure nor local: the page stands where a data: page would, with an
    // opaque origin, the web within reach and local files out of it.
    QWebEngineUrlScheme scheme(htmlScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    QWebEngineUrlScheme::registerScheme(scheme);
}

//! Serves a frame's HTML text at one address; anything else asked of the scheme
//! (relative references included) fails.
class HtmlServer : public QWebEngineUrlSchemeHandler
{
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    //! Serves `html` at a new address, which it returns; the address before goes dark.
    QUrl serve(const QString &html)
    {
        m_html = html.toUtf8();
        m_url = QUrl(QStringLiteral("%1:/page-%2.html").arg(QLatin1String(htmlScheme)).arg(++m_served));
        return m_url;
    }

    void requestStarted(QWebEngineUrlRequestJob *job) override
    {
        if (job->requestMethod() != "GET" || job->requestUrl() != m_url) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        // Read on the engine's own thread until the job ends.
        auto *body = new QBuffer(job);
        body->setData(m_html);
        body->open(QIODevice::ReadOnly);
        job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
    }

private:
    QByteArray m_html;
    QUrl m_url;
    int m_served = 0;
};

bool openInBrowser(const QUrl &url)
{
    if (!isWeb(url))
        return false;
    QDesktopServices::openUrl(url);
    return true;
}

FramePage::FramePage(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::featurePermissionRequested, this,
            [this](const QUrl &origin, Feature feature) {
                setFeaturePermission(origin, feature, PermissionDeniedByUser);
            });
}

bool FramePage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame) {
        // Frames inside the page load what they ask for, except local files.
        if (!isLocal(url))
            return true;
        Q_EMIT navigationRefused(url);
        return false;
    }
    switch (type) {
    case NavigationTypeTyped: // only EngineBody loads this way: there is no address bar
    case NavigationTypeReload:
        return true;
    case NavigationTypeRedirect:
        // A web page sending its load on elsewhere on the web. HTML text has no
        // server, so a redirect there is always its script's.
        if (!m_html && isWeb(url))
            return true;
        break;
    case NavigationTypeLinkClicked:
        // Scripts' jumps arrive as link clicks too: only follow the user's own.
        if (userActedRecently() && openInBrowser(url))
            return false;
        break;
    default:
        break;
    }
    Q_EMIT navigationRefused(url);
    return false;
}

void FramePage::noteUserInput()
{
    m_lastInput.start();
}

bool FramePage::userActedRecently() const
{
    return m_lastInput.isValid() && m_lastInput.elapsed() < userActionMs;
}

QWebEnginePage *FramePage::createWindow(WebWindowType)
{
    return new LinkCatcher(profile(), this);
}

EngineBody::EngineBody(QWidget *parent, std::function<void(const QUrl &)> refused)
    : QWidget(parent)
    // A profile without a storage name is off the record: cookies, caches and
    // storage live in memory, for this frame alone.
    , m_profile(new QWebEngineProfile(this))
    , m_page(new FramePage(m_profile, this))
    , m_view(new QWebEngineView(this))
    , m_timeout(new QTimer(this))
    , m_server(new HtmlServer(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_profile->installUrlSchemeHandler(htmlScheme, m_server);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);

    QWebEngineSettings *settings = m_page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, false);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    // The page's transparent areas show what is behind the frame.
    m_page->setBackgroundColor(Qt::transparent);
    connect(m_page, &FramePage::navigationRefused, this, std::move(refused));
    // The widget that receives the page's input comes and goes with the renderer.
    connect(m_page, &QWebEnginePage::loadStarted, this, &EngineBody::watchInput);
    connect(m_page, &QWebEnginePage::loadFinished, this, &EngineBody::watchInput);

    // A web address that has not loaded after a minute is given up.
    m_timeout->setSingleShot(true);
    m_timeout->setInterval(std::chrono::seconds(60));
    connect(m_timeout, &QTimer::timeout, m_page, [this] { m_page->triggerAction(QWebEnginePage::Stop); });
    connect(m_page, &QWebEnginePage::loadFinished, m_timeout, &QTimer::stop);

    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    layout->addWidget(m_view);
}

EngineBody::~EngineBody()
{
    // The page must go before its profile.
    delete m_view;
    delete m_page;
}

void EngineBody::watchInput()
{
    QWidget *input = m_view->focusProxy();
    if (!input || input == m_input)
        return;
    m_input = input;
    input->installEventFilter(this);
}

bool EngineBody::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_input) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::KeyPress:
        case QEvent::TouchBegin:
            m_page->noteUserInput();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EngineBody::showHtml(const QString &html)
{
    m_page->setPageIsHtml(true);
    m_page->load(m_server->serve(html));
}

void EngineBody::showUrl(const QUrl &url)
{
    m_page->setPageIsHtml(false);
    m_page->load(url);
    m_timeout->start();
}
