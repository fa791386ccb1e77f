#pragma once

#include <QPointer>
#include <QWidget>

class ProjectModel;
class QStackedWidget;
class SegmentButton;
class WebFrame;
struct FileStyles;

//! HTML shown rendered in the confined web frame ("Preview") or as its source
//! ("Source"). Given a project file, the preview follows the file's stored text and the
//! source is that file's editor; otherwise the source is read-only text.
class HtmlScreen : public QWidget
{
    Q_OBJECT
public:
    //! \a model and \a fileId name the project file the HTML is, when it is one.
    HtmlScreen(const FileStyles &style, const QString &html, ProjectModel *model = nullptr, const QString &fileId = {},
               bool editable = false, QWidget *parent = nullptr);

    bool showsSource() const { return m_source; }
    void setShowsSource(bool source);
    SegmentButton *previewButton() const { return m_previewButton; }
    SegmentButton *sourceButton() const { return m_sourceButton; }
    WebFrame *frame() const { return m_frame; }
    //! The source view, once shown: a TextFileEditor or a TextScreen.
    QWidget *sourceView() const { return m_sourceView; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString previewText() const;
    void refreshPreview();

    const FileStyles &m_style;
    const QString m_html;
    QPointer<ProjectModel> m_model;
    const QString m_fileId;
    const bool m_editable;
    bool m_source = false;
    SegmentButton *m_previewButton;
    SegmentButton *m_sourceButton;
    QStackedWidget *m_stack;
    WebFrame *m_frame;
    QWidget *m_sourceView = nullptr;
};
