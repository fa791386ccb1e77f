#pragma once

#include <QUrl>
#include <QWidget>

class QMimeType;
class PushButton;
struct PreviewStyle;

//! A preview of a local file chosen by its type: images fitted into the view, sound
//! and video played in place, PDF documents page by page, text files as plain text (the first megabyte), and for
//! anything else a card with the file's name, size and an "Open with…" button that
//! hands the file to the desktop. Sound, video and PDF come from the media module; when
//! it is missing, the card says so.
class QuickLookView : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { none, image, media, pdf, text, card };

    explicit QuickLookView(const PreviewStyle &style, QWidget *parent = nullptr);
    ~QuickLookView() override;

    //! Shows the file at `url` (a file URL); the same URL again keeps the preview.
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    Kind kind() const { return m_kind; }
    //! The card's button; null unless the card shows.
    PushButton *openButton() const { return m_open; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clear();
    QWidget *imagePreview(const QString &path);
    static bool isMedia(const QMimeType &mime);
    QWidget *mediaPreview(const QUrl &url, const QMimeType &mime);
    QWidget *pdfPreview(const QString &path);
    QWidget *textPreview(const QString &path);
    QWidget *card(const QString &path);

    const PreviewStyle &m_style;
    QUrl m_url;
    Kind m_kind = Kind::none;
    QWidget *m_shown = nullptr;
    QString m_unavailable; // why the media module didn't preview this file
    PushButton *m_open = nullptr;
};
