#pragma once

#include "core/rows/file_rows.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

class ProjectModel;
class QVBoxLayout;
struct FileStyles;
struct PreviewStyle;
struct Styles;

//! An uploaded file: fetched into the local cache through the project model, then
//! previewed, or for an HTML upload shown as HTML (read as strict UTF-8: a decoding
//! error is a failure). A failure reads "Couldn't open <name>" with its reason.
class BlobScreen : public QWidget
{
    Q_OBJECT
public:
    enum class Stage { opening, html, preview, failed };

    BlobScreen(const Styles &styles, const PreviewStyle &previewStyle, const FileStyles &fileStyles,
               ProjectModel &model, const FileRow &file, QWidget *parent = nullptr);

    Stage stage() const { return m_stage; }
    //! What shows for the stage: a placeholder, an HtmlScreen or a QuickLookView.
    QWidget *content() const { return m_content; }

Q_SIGNALS:
    void stageChanged(BlobScreen::Stage stage);

private:
    QCoro::Task<> load();
    void show(Stage stage, QWidget *content);

    const Styles &m_styles;
    const PreviewStyle &m_previewStyle;
    const FileStyles &m_fileStyles;
    QPointer<ProjectModel> m_model;
    const FileRow m_file;
    QVBoxLayout *m_layout;
    Stage m_stage = Stage::opening;
    QWidget *m_content = nullptr;
};
