/*
 * Picks the screen for one project file from its stored kind and name, and replaces it when that
 * choice changes. Each change of the model's files runs refresh(), which compares the new kind and
 * PDF text with the ones on show and calls build() only on a difference. Later text changes are
 * otherwise left to the child screens. Styles live here as members that the children are built
 * with, and the window's choices and navigation are kept so that a document page built later
 * receives them too.
 */
#include "views/files/file_screen.h"

#include "core/account/account.h"
#include "core/project/file_web_url.h"
#include "core/project/project_model.h"
#include "views/controls/pane_placeholder.h"
#include "views/documents/doc_screen.h"
#include "views/files/blob_screen.h"
#include "views/files/html_screen.h"
#include "views/files/on_the_web.h"
#include "views/files/text_file_editor.h"
#include "views/files/text_screen.h"
#include "views/planning/board_view.h"
#include "views/previews/preview_style.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QJsonArray>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Only the "text" kind looks at the file name: "index.HTM" stored as text becomes html, while the
// same name stored as csv stays text. A missing or unlisted kind ends as web.
FileScreen::Kind kindOf(const FileRow &file)
{
    using Kind = FileScreen::Kind;
    const QString kind = file.kind.value_or(QString());
    if (kind == QLatin1String("markdown"))
        return Kind::document;
    if (kind == QLatin1String("blob"))
        return Kind::blob;
    if (kind == QLatin1String("text")) {
        const QString extension = QFileInfo(file.name).suffix().toLower();
        return extension == QLatin1String("html") || extension == QLatin1String("htm") ? Kind::html : Kind::text;
    }
    if (kind == QLatin1String("csv"))
        return Kind::text;
    if (kind == QLatin1String("pdf"))
        return Kind::pdf;
    if (kind == QLatin1String("board"))
        return Kind::board;
    return Kind::web;
}

} // namespace

FileScreen::FileScreen(Theme &theme, ProjectModel &model, Account *account, const QString &fileId, bool editable,
                       QWidget *parent)
    : QWidget(parent), m_theme(theme), m_styles(FileStyles::build(theme.appearance())),
      m_docStyles(DocStyles::build(theme.appearance())), m_markdownStyles(MarkdownStyles::build(theme.appearance())),
      m_model(&model),
      m_account(account), m_fileId(fileId), m_editable(editable), m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&model, &ProjectModel::filesChanged, this, &FileScreen::refresh);
    connect(&theme, &Theme::appearanceChanged, this, [this](Appearance appearance) {
        // The file screens built here keep a reference to m_styles, so it is assigned in place:
        // they read the new colours at their next paint, which the update() calls below request.
        m_styles = FileStyles::build(appearance);
        m_docStyles = DocStyles::build(appearance);
        m_markdownStyles = MarkdownStyles::build(appearance);
        for (QWidget *child : findChildren<QWidget *>())
            child->update();
        update();
    });
    refresh();
}

// Entries that aren't strings are skipped: pages "a", 3, "b" give "a", a blank line, then "b". A
// missing or non-array "pages" converts to an empty array and so to empty text.
QString FileScreen::pdfText(const std::optional<QJsonValue> &body)
{
    if (!body || !body->isObject())
        return {};
    const QJsonValue pages = body->toObject().value(QLatin1StringView("pages"));
    QStringList texts;
    for (const QJsonValue &page : pages.toArray()) {
        if (page.isString())
            texts.append(page.toString());
    }
    return texts.join(QStringLiteral("\n\n"));
}

std::optional<QUrl> FileScreen::webUrl() const
{
    // Both are guarded pointers: the account may be null from the start, and either turns null
    // once its object is destroyed.
    if (!m_account || !m_model)
        return std::nullopt;
    return fileWebUrl(*m_account, *m_model, m_fileId);
}

void FileScreen::openOnWeb() const
{
    if (const std::optional<QUrl> address = webUrl())
        QDesktopServices::openUrl(*address);
}

void FileScreen::setChoices(std::optional<qint64> shown, std::optional<bool> changes)
{
    // Stored even when no document page is on show, since build() passes them to the next
    // DocScreen it creates.
    m_shown = shown;
    m_changes = changes;
    if (auto *page = qobject_cast<DocScreen *>(m_content))
        page->setChoices(shown, changes);
}

void FileScreen::setNav(HomeNav nav)
{
    m_nav = std::move(nav);
    if (auto *page = qobject_cast<DocScreen *>(m_content))
        page->setNav(m_nav);
}

void FileScreen::refresh()
{
    if (!m_model)
        return;
    const auto found = m_model->files().constFind(m_fileId);
    const Kind kind = found == m_model->files().cend() ? Kind::none : kindOf(*found);
    // A kind of pdf implies that the file was found, so the iterator is dereferenced only when it
    // is valid.
    const QString pdf = kind == Kind::pdf ? pdfText(found->body) : QString();
    // Keeping the current screen preserves its state, such as text being typed in an editor. The
    // m_content test lets the first call through even for a missing file, whose kind equals the
    // initial Kind::none.
    if (m_content && kind == m_kind && pdf == m_pdfText)
        return;
    m_kind = kind;
    // Must be set before build(), which hands m_pdfText to the TextScreen; that screen gets no
    // model, so changed PDF text needs a new one.
    m_pdfText = pdf;
    if (m_content) {
        m_layout->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = build(kind);
    m_layout->addWidget(m_content);
}

QWidget *FileScreen::build(Kind kind)
{
    const Styles &styles = m_theme.styles();
    // A copy, default-constructed when the id is not in the model, which is the Kind::none case.
    const FileRow file = m_model->files().value(m_fileId);
    switch (kind) {
    case Kind::none:
        return new QWidget(this);
    case Kind::document: {
        auto *page = new DocScreen(styles, m_theme.area<StoryStyles>(), m_docStyles, *m_model, m_account, m_fileId,
                                   m_editable, markdownRenderer(m_markdownStyles), {m_shown, m_changes}, this);
        page->setNav(m_nav);
        connect(page, &DocScreen::openRequested, this, &FileScreen::openRequested);
        return page;
    }
    case Kind::blob:
        return new BlobScreen(styles, m_theme.area<PreviewStyle>(), m_styles, *m_model, file, this);
    case Kind::html:
        // The text given here is the fallback; with the model and id the HTML screen reads the
        // stored text itself and can offer an editor.
        return new HtmlScreen(m_styles, file.bodyString(QStringLiteral("text")).value_or(QString()), m_model, m_fileId,
                              m_editable, this);
    case Kind::text:
        return new TextFileEditor(m_styles, *m_model, m_fileId, m_editable, this);
    case Kind::pdf:
        return new TextScreen(m_styles, m_pdfText, this);
    case Kind::board: {
        if (!m_account)
            return new PanePlaceholder(styles.state, file.name, tr("The sprint board stands here."), this,
                                       QStringLiteral("rectangle.split.3x1"));
        auto *board = new BoardView(*m_model, *m_account, m_theme, this);
        connect(board, &BoardView::openRequested, this, &FileScreen::openRequested);
        return board;
    }
    case Kind::web:
        // The callback looks the address up at the click, so it uses the account and model as they
        // are then.
        return new OnTheWeb(styles, tr("This file"), [this] { openOnWeb(); }, this);
    }
    return nullptr;
}

void FileScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_styles.background);
}
