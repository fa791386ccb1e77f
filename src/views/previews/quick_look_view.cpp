/*
 * Chooses a preview widget for a local file and keeps one at a time in its layout. setUrl() drops
 * the old widget and tries the builders from image to text; a builder that can't serve the file
 * returns null and the next one gets its turn, with the card as the last resort. The builder that
 * succeeds also sets m_kind. If the media module is absent, its reason waits in m_unavailable
 * until the card prints it.
 */
#include "views/previews/quick_look_view.h"

#include "core/rows/file_rows.h"
#include "views/controls/push_button.h"
#include "views/previews/file_heading_p.h"
#include "views/previews/fitted_image_p.h"
#include "platform/media/media_module.h"
#include "views/previews/media_preview.h"
#include "views/project/file_icon.h"
#include "views/previews/preview_style.h"
#include "views/theme/icon.h"
#include "views/controls/label_p.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QVBoxLayout>

QuickLookView::QuickLookView(const PreviewStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

QuickLookView::~QuickLookView()
{
    clear();
}

// The button belongs to the card, so m_open must be nulled along with the widget deleted here.
// m_kind keeps its old value until the next builder sets it.
void QuickLookView::clear()
{
    delete m_shown;
    m_shown = nullptr;
    m_open = nullptr;
    m_unavailable.clear();
}

void QuickLookView::setUrl(const QUrl &url)
{
    // The kind is tested too because an empty URL equals the initial m_url; without that test a
    // first call with one would show nothing. A repeated URL isn't read again, even if the file
    // has changed.
    if (m_kind != Kind::none && url == m_url)
        return;
    m_url = url;
    clear();

    const QString path = url.toLocalFile();
    const QMimeType mime = QMimeDatabase().mimeTypeForFile(path);
    QWidget *shown = nullptr;
    // The steps aren't exclusive. An SVG that can't be decoded, for example, may still appear as
    // text, since its type descends from text/plain.
    if (mime.name().startsWith(QLatin1String("image/")))
        shown = imagePreview(path);
    if (!shown && isMedia(mime))
        shown = mediaPreview(url, mime);
    if (!shown && mime.inherits(QStringLiteral("application/pdf")))
        shown = pdfPreview(path);
    if (!shown && mime.inherits(QStringLiteral("text/plain")))
        shown = textPreview(path);
    if (!shown)
        shown = card(path);
    m_shown = shown;
    layout()->addWidget(m_shown);
}

QWidget *QuickLookView::imagePreview(const QString &path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the image, so photos taken with a turned camera stand
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return nullptr;
    m_kind = Kind::image;
    return new FittedImage(image);
}

bool QuickLookView::isMedia(const QMimeType &mime)
{
    return mime.name().startsWith(QLatin1String("audio/")) || mime.name().startsWith(QLatin1String("video/"));
}

QWidget *QuickLookView::mediaPreview(const QUrl &url, const QMimeType &mime)
{
    // A missing file goes on to the card, which says that it isn't on this computer, and the media
    // module isn't asked for.
    if (!QFileInfo::exists(url.toLocalFile()))
        return nullptr;
    Media::Module *media = Media::module();
    if (!media) {
        m_unavailable = Media::moduleError();
        return nullptr;
    }
    m_kind = Kind::media;
    // Like the other builders' widgets, this one starts without a parent; adding it to the layout
    // in setUrl() gives it one.
    return new MediaPreview(*media, m_style, url, mime.name().startsWith(QLatin1String("video/")));
}

QWidget *QuickLookView::pdfPreview(const QString &path)
{
    Media::Module *media = Media::module();
    if (!media) {
        m_unavailable = Media::moduleError();
        return nullptr;
    }
    QWidget *pages = media->pdfPages(path);
    // With null pages the kind stays as it was and the later steps take over.
    if (pages)
        m_kind = Kind::pdf;
    return pages;
}

QWidget *QuickLookView::textPreview(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QStringDecoder decode(QStringDecoder::Utf8);
    auto *text = new QPlainTextEdit;
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setFont(m_style.textFont);
    // At most textLimit bytes are read, 1,048,576 by default, so a huge log can't stall the view;
    // a longer file shows just its beginning. Bytes that aren't valid UTF-8 appear as replacement
    // characters.
    text->setPlainText(decode(file.read(m_style.textLimit)));
    QPalette palette = text->palette();
    palette.setColor(QPalette::Base, m_style.background);
    palette.setColor(QPalette::Text, m_style.text);
    text->setPalette(palette);
    m_kind = Kind::text;
    return text;
}

void addFileHeading(QVBoxLayout *layout, const PreviewStyle &style, const QString &fileName)
{
    // A temporary row with just a name and a type lets FileIcon pick the symbol, so the heading
    // follows the same rules as other file icons.
    FileRow node;
    node.name = fileName;
    node.type = QStringLiteral("file");
    auto *icon = new QLabel;
    icon->setPixmap(Icon::symbol(FileIcon::symbol(&node), style.icon, style.iconSize).pixmap(style.iconSize, style.iconSize));
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *name = plainLabel(fileName);
    dressLabel(name, style.nameFont, style.name);
    layout->addWidget(name, 0, Qt::AlignHCenter);
}

// Doesn't return null, which is why setUrl() can add its result to the layout unchecked.
QWidget *QuickLookView::card(const QString &path)
{
    const QFileInfo info(path);
    auto *card = new QWidget;
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    layout->setSpacing(m_style.spacing);
    layout->addStretch(1);
    addFileHeading(layout, m_style, info.fileName());
    const QString detail = info.exists()
        ? QLocale().formattedDataSize(info.size()) + QStringLiteral(" · ") + QMimeDatabase().mimeTypeForFile(info).comment()
        : tr("The file isn't on this computer.");
    QLabel *about = plainLabel(detail);
    dressLabel(about, m_style.detailFont, m_style.detail);
    layout->addWidget(about, 0, Qt::AlignHCenter);
    if (!m_unavailable.isEmpty()) {
        QLabel *missing = plainLabel(m_unavailable);
        dressLabel(missing, m_style.detailFont, m_style.detail);
        missing->setWordWrap(true);
        missing->setAlignment(Qt::AlignHCenter);
        layout->addWidget(missing);
    }
    m_open = new PushButton(m_style.button, tr("Open with…"));
    m_open->setEnabled(info.exists());
    // The lambda holds its own copy of the URL, so the button stays tied to the file its card
    // describes.
    connect(m_open, &PushButton::clicked, this, [url = m_url] { QDesktopServices::openUrl(url); });
    layout->addWidget(m_open, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    m_kind = Kind::card;
    return card;
}

void QuickLookView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.background);
}
