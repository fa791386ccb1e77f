/*
 * Hosts either an embedded browser or a note saying why there is none. The browser is created by
 * the first setSource(), not by the constructor, so a frame that is never given a source doesn't
 * load the media module.
 */
#include "views/previews/web_frame.h"

#include "platform/media/media_module.h"

#include <QLabel>
#include <QVBoxLayout>

#include <unistd.h>

bool WebFrame::canStart()
{
    // Chromium ends the whole process when it starts as root with its sandbox on.
    if (geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return true;
    // The flags are split at spaces so that the switch counts only as a whole word.
    return qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").split(u' ', Qt::SkipEmptyParts).contains(u"--no-sandbox");
}

WebFrame::WebFrame(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    // The note also keeps body() from creating a browser later.
    if (!canStart())
        showNote(tr("Web pages can't be shown while Vantoly runs as root; start it as a regular user to see this one."));
}

WebFrame::~WebFrame() = default;

QString WebFrame::note() const
{
    return m_note ? m_note->text() : QString();
}

void WebFrame::showNote(const QString &text)
{
    if (!m_note) {
        m_note = new QLabel(this);
        m_note->setTextFormat(Qt::PlainText);
        m_note->setWordWrap(true);
        m_note->setAlignment(Qt::AlignCenter);
        m_note->setMargin(16);
        m_layout->addWidget(m_note);
    }
    m_note->setText(text);
}

Media::WebBody *WebFrame::body()
{
    // Whichever came first, browser or note, settles the matter for the life of the frame; after a
    // note this returns null.
    if (m_body || m_note)
        return m_body;
    Media::Module *media = Media::module();
    if (!media) {
        showNote(Media::moduleError());
        return nullptr;
    }
    m_body = media->webBody(this, [this](const QUrl &url) { Q_EMIT navigationRefused(url); });
    m_layout->addWidget(m_body->widget());
    return m_body;
}

void WebFrame::setSource(const Source &source)
{
    if (m_loaded == source)
        return;
    // Recorded before the browser is known to exist, so loaded() names the source even when a note
    // stands in its place.
    m_loaded = source;
    Media::WebBody *browser = body();
    if (!browser)
        return;
    if (source.isHtml)
        browser->showHtml(source.text);
    else
        browser->showUrl(source.address);
}
