#pragma once

#include "views/documents/doc_styles.h"
#include "views/files/file_styles.h"
#include "views/markdown/markdown_styles.h"
#include "views/project/home_nav.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

class Account;
class ProjectModel;
class QVBoxLayout;
class Theme;

//! The editor pane of one project file: the screen for the file's kind, built again
//! when the kind changes. Markdown documents show their page, boards the board (a
//! placeholder without a signed-in account); blobs preview, HTML text files show
//! preview or source, other text and CSV files open in the text editor, PDF files as
//! their page text, anything else points to the web.
class FileScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { none, document, blob, html, text, pdf, board, web };

    //! \a editable: whether the user's roles in the project may edit.
    FileScreen(Theme &theme, ProjectModel &model, Account *account, const QString &fileId, bool editable,
               QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QWidget *content() const { return m_content; }
    //! The file's page on the product's site; none when its workspace is unknown.
    std::optional<QUrl> webUrl() const;
    //! Opens webUrl() in the browser; nothing without one.
    void openOnWeb() const;
    //! The window's choices for a document: the version shown and whether changes show.
    void setChoices(std::optional<qint64> shown, std::optional<bool> changes);
    //! The desk's navigation, for the story card of a document.
    void setNav(HomeNav nav);

    //! The text shown for a PDF file: the strings of its body's "pages", a blank line
    //! between neighbours; empty for any other body.
    static QString pdfText(const std::optional<QJsonValue> &body);

Q_SIGNALS:
    //! A file to open, from a story card or the board.
    void openRequested(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    QWidget *build(Kind kind);

    Theme &m_theme;
    FileStyles m_styles;
    DocStyles m_docStyles;
    MarkdownStyles m_markdownStyles;
    std::optional<qint64> m_shown;
    std::optional<bool> m_changes;
    HomeNav m_nav;
    QPointer<ProjectModel> m_model;
    QPointer<Account> m_account;
    const QString m_fileId;
    const bool m_editable;
    QVBoxLayout *m_layout;
    Kind m_kind = Kind::none;
    QString m_pdfText;
    QWidget *m_content = nullptr;
};
