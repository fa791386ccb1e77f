/*
 * Fetches one uploaded file and swaps the widget that stands for it: a placeholder while the
 * download runs, then a rendered HTML view, a Quick Look preview, or a placeholder with the reason
 * for a failure. The constructor shows the first placeholder and starts the load() coroutine; each
 * outcome goes through show(), which updates stage and content together before it signals.
 */
#include "views/files/blob_screen.h"

#include "core/edits/file_edits.h"
#include "core/backend/error_text.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "views/controls/pane_placeholder.h"
#include "views/files/html_screen.h"
#include "views/previews/quick_look_view.h"
#include "views/theme/styles.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QVBoxLayout>

namespace {

// Case is ignored and only the last suffix counts: "Page.HTML" gives "html" and matches,
// "a.html.zip" gives "zip" and does not.
bool isHtmlName(const QString &name)
{
    const QString extension = QFileInfo(name).suffix().toLower();
    return extension == QLatin1String("html") || extension == QLatin1String("htm");
}

} // namespace

BlobScreen::BlobScreen(const Styles &styles, const PreviewStyle &previewStyle, const FileStyles &fileStyles,
                       ProjectModel &model, const FileRow &file, QWidget *parent)
    : QWidget(parent), m_styles(styles), m_previewStyle(previewStyle), m_fileStyles(fileStyles), m_model(&model), m_file(file),
      m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    show(Stage::opening,
         new PanePlaceholder(styles.state, tr("Opening ") + file.name + QString(QChar(0x2026)), QString(), this));
    load();
}

void BlobScreen::show(Stage stage, QWidget *content)
{
    if (m_content) {
        // The old widget leaves the layout at once, but its deletion waits for the event loop, so
        // it may still be finishing an event of its own.
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_stage = stage;
    m_content = content;
    m_layout->addWidget(content);
    Q_EMIT stageChanged(stage);
}

QCoro::Task<> BlobScreen::load()
{
    // This widget can be destroyed while the download is awaited, so the guard is tested after
    // resuming and before a member is touched.
    QPointer self(this);
    if (!m_model)
        co_return;
    QString path;
    QString failure;
    try {
        path = co_await ProjectEdits::of(*m_model).files().download(m_file.id);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self)
        co_return;
    if (failure.isEmpty() && isHtmlName(m_file.name)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            failure = file.errorString();
        } else {
            QStringDecoder decoder(QStringDecoder::Utf8);
            // The decoder works lazily: converting to QString does the decoding, so hasError()
            // means something only after this line.
            const QString html = decoder.decode(file.readAll());
            if (!decoder.hasError()) {
                // With no model and no file id, HtmlScreen offers its source as read-only text.
                show(Stage::html, new HtmlScreen(m_fileStyles, html, nullptr, {}, false, this));
                co_return;
            }
            failure = tr("The file isn't valid UTF-8 text.");
        }
    }
    if (!failure.isEmpty()) {
        show(Stage::failed, new PanePlaceholder(m_styles.state, tr("Couldn't open ") + m_file.name, failure, this,
                                                QStringLiteral("exclamationmark.triangle")));
        co_return;
    }
    auto *preview = new QuickLookView(m_previewStyle, this);
    preview->setUrl(QUrl::fromLocalFile(path));
    show(Stage::preview, preview);
}
