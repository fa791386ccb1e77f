#pragma once

#include <QUrl>
#include <QWidget>

class WebFrame;
struct MarkdownStyles;

//! A design shown in place of the paragraph that links to it: the tool's embed page
//! (loaded when the card first shows) over a bar with "Open in Figma", which opens
//! the address as written.
class DesignCard : public QWidget
{
    Q_OBJECT
public:
    DesignCard(const QUrl &url, const MarkdownStyles &styles, QWidget *parent = nullptr);

    QUrl url() const { return m_url; }
    WebFrame *frame() const { return m_frame; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QUrl m_url;
    const MarkdownStyles &m_styles;
    WebFrame *m_frame;
};
