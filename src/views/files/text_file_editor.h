#pragma once

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <optional>

class FailureLine;
class ProjectModel;
class QPlainTextEdit;
class QTimer;
struct FileStyles;

//! The editor of a text or CSV file whose text lives in the file row's body under
//! "text". Typing saves the whole text 0.6 s after the last change; while a save is
//! waiting or running the store's changes are ignored, and a generation counter tells
//! which save is the latest. A failed save shows as a line until a save succeeds. A
//! body that is not an object cannot hold the text, so such a file opens read-only.
class TextFileEditor : public QWidget
{
    Q_OBJECT
public:
    TextFileEditor(const FileStyles &style, ProjectModel &model, const QString &fileId, bool editable,
                   QWidget *parent = nullptr);

    QPlainTextEdit *editor() const { return m_editor; }
    //! The failure of the last save; empty while none or once a save succeeded.
    QString failure() const;
    //! A change is waiting for its save or being saved.
    bool isPending() const { return m_pending; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> stored() const;
    void storeChanged();
    void textEdited();
    QCoro::Task<> save(quint64 generation);

    const FileStyles &m_style;
    QPointer<ProjectModel> m_model;
    const QString m_fileId;
    QPlainTextEdit *m_editor;
    FailureLine *m_failure;
    QTimer *m_wait;
    quint64 m_generation = 0;
    bool m_pending = false;
    bool m_loading = false;
};
