#pragma once

#include "views/controls/layout_button.h"

#include <QJsonValue>
#include <QUrl>

#include <optional>

class QLabel;
struct SourceLinkStyle;

//! "Open in <tool>" for a file imported from an issue tracker or wiki; shows nothing
//! (hidden) when the file's source holds no web address to open.
class SourceLinkView : public LayoutButton
{
    Q_OBJECT
public:
    explicit SourceLinkView(const SourceLinkStyle &style, QWidget *parent = nullptr);

    //! The file's source column; none when the file is missing.
    void setSource(const std::optional<QJsonValue> &source);
    QUrl url() const { return m_url; }
    QString text() const;

    //! The "url" string of a source object when it is a valid http or https address;
    //! any other scheme (file, javascript, custom handlers) is refused.
    static std::optional<QUrl> link(const std::optional<QJsonValue> &source);
    //! "Jira", "Confluence" or "source", from the address text.
    static QString toolName(const QUrl &url);

Q_SIGNALS:
    //! Emitted on a click, after the address was handed to the desktop.
    void opened(const QUrl &url);

protected:
    void changeEvent(QEvent *event) override;

private:
    void dress();

    const SourceLinkStyle &m_style;
    QLabel *m_icon;
    QLabel *m_text;
    QUrl m_url;
};
