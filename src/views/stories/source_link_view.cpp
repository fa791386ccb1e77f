/*
 * Turns a file's source value into a clickable link with an icon. setSource passes the value
 * through link, which yields an address or nothing, and keeps the result in m_url; label, tooltip
 * and visibility follow from it. A click hands m_url to the desktop and then emits opened. dress
 * colours label and icon for the current hover state.
 */
#include "views/stories/source_link_view.h"

#include "views/stories/story_styles.h"
#include "views/theme/icon.h"
#include "views/controls/label_p.h"
#include "views/controls/plain_text.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>

SourceLinkView::SourceLinkView(const SourceLinkStyle &style, QWidget *parent)
    : LayoutButton(parent)
    , m_style(style)
    , m_icon(new QLabel)
    , m_text(plainLabel(QString()))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_style.spacing);
    layout->addWidget(m_icon);
    layout->addWidget(m_text);
    connect(this, &LayoutButton::hoverChanged, this, &SourceLinkView::dress);
    connect(this, &QAbstractButton::clicked, this, [this] {
        QDesktopServices::openUrl(m_url);
        Q_EMIT opened(m_url);
    });
    // Starts hidden: without a source the address is empty and there is nothing to click.
    setSource(std::nullopt);
}

void SourceLinkView::setSource(const std::optional<QJsonValue> &source)
{
    const std::optional<QUrl> url = link(source);
    m_url = url.value_or(QUrl());
    m_text->setText(url ? tr("Open in %1").arg(toolName(*url)) : QString());
    setAccessibleName(m_text->text());
    setToolTip(url ? plainToolTip(m_url.toDisplayString()) : QString());
    setVisible(url.has_value());
    dress();
}

QString SourceLinkView::text() const
{
    return m_text->text();
}

std::optional<QUrl> SourceLinkView::link(const std::optional<QJsonValue> &source)
{
    if (!source || !source->isObject())
        return std::nullopt;
    const QJsonValue address = source->toObject().value(QStringLiteral("url"));
    if (!address.isString())
        return std::nullopt;
    // Strict parsing turns a malformed address down instead of mending it. QUrl lowercases the
    // scheme, so HTTPS passes the exact comparison below; a web scheme without a host is refused.
    const QUrl url(address.toString(), QUrl::StrictMode);
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    if (!url.isValid() || !web || url.host().isEmpty())
        return std::nullopt;
    return url;
}

QString SourceLinkView::toolName(const QUrl &url)
{
    // Jira is tested first, so a path with both /browse/ and /wiki/ gives Jira. Both slashes
    // count: a path ending in /wiki gives source.
    const QString text = url.toString();
    if (text.contains(u"/browse/") || text.contains(u"/jira/"))
        return QStringLiteral("Jira");
    if (text.contains(u"/wiki/"))
        return QStringLiteral("Confluence");
    return QStringLiteral("source");
}

void SourceLinkView::changeEvent(QEvent *event)
{
    // While hovered nothing is done here: the next hover change calls dress, which reads the style
    // again.
    if (event->type() == QEvent::PaletteChange && m_text->palette().color(QPalette::WindowText) != m_style.text
        && !isHovered())
        dress();
    LayoutButton::changeEvent(event);
}

void SourceLinkView::dress()
{
    const QColor color = isHovered() ? m_style.hover : m_style.text;
    dressLabel(m_text, m_style.font, color);
    m_icon->setPixmap(Icon::symbol(QStringLiteral("arrow.up.right.square"), color, m_style.iconSize)
                          .pixmap(m_style.iconSize, m_style.iconSize, QIcon::Normal));
}
