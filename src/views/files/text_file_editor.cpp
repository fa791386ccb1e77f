/*
 * Edits the text of one project file and saves it through the project's edits shortly after typing
 * stops. Each real edit raises a generation number, marks the text as pending and restarts the
 * timer, whose timeout starts save(). While an edit is pending, storeChanged() leaves the editor
 * alone; otherwise it takes over new text from the model. A failed save shows its reason in the
 * line below the editor, and the next successful one clears it.
 */
#include "views/files/text_file_editor.h"

#include "core/edits/document_edits.h"
#include "core/backend/error_text.h"
#include "core/edits/project_edits.h"
#include "core/project/project_model.h"
#include "views/files/failure_line.h"
#include "views/files/file_styles.h"

#include <QPainter>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Milliseconds without a change before a save; each edit restarts the wait.
constexpr int saveDelayMs = 600;

} // namespace

TextFileEditor::TextFileEditor(const FileStyles &style, ProjectModel &model, const QString &fileId, bool editable,
                               QWidget *parent)
    : QWidget(parent), m_style(style), m_model(&model), m_fileId(fileId), m_editor(new QPlainTextEdit(this)),
      m_failure(new FailureLine(style, this)), m_wait(new QTimer(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_editor, 1);
    column->addWidget(m_failure);

    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setBackgroundVisible(false);
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->setFont(style.editorFont);
    m_editor->document()->setDocumentMargin(style.inset);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    const auto found = model.files().constFind(fileId);
    const bool holdsText = found != model.files().cend() && found->body && found->body->isObject();
    // A file that is missing, or whose body isn't a JSON object, stays read-only, so the empty
    // text shown for it can't be saved over it.
    m_editor->setReadOnly(!editable || !holdsText);

    m_loading = true;
    m_editor->setPlainText(stored().value_or(QString()));
    m_loading = false;

    m_wait->setSingleShot(true);
    m_wait->setInterval(saveDelayMs);
    // The generation is read at the timeout, so the save carries the number of the latest edit it
    // includes.
    connect(m_wait, &QTimer::timeout, this, [this] { save(m_generation); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, &TextFileEditor::textEdited);
    connect(&model, &ProjectModel::filesChanged, this, &TextFileEditor::storeChanged);
}

QString TextFileEditor::failure() const
{
    return m_failure->text();
}

std::optional<QString> TextFileEditor::stored() const
{
    if (!m_model)
        return std::nullopt;
    const auto found = m_model->files().constFind(m_fileId);
    if (found == m_model->files().cend())
        return std::nullopt;
    return found->bodyString(QStringLiteral("text"));
}

void TextFileEditor::storeChanged()
{
    // Loading the stored text now would overwrite typing that isn't saved yet.
    if (m_pending)
        return;
    const std::optional<QString> text = stored();
    if (!text || *text == m_editor->toPlainText())
        return;
    // Keep the caret where it was, as far as the new text reaches.
    const int caret = m_editor->textCursor().position();
    // setPlainText() emits textChanged before it returns; the flag keeps textEdited() from taking
    // this load for typing.
    m_loading = true;
    m_editor->setPlainText(*text);
    m_loading = false;
    QTextCursor cursor = m_editor->textCursor();
    // Clamped because a cursor can't be placed past the end: a caret at 50 goes to 20 when the new
    // text has 20 characters.
    cursor.setPosition(std::min(caret, int(text->size())));
    m_editor->setTextCursor(cursor);
}

void TextFileEditor::textEdited()
{
    if (m_loading || m_editor->isReadOnly())
        return;
    // Text equal to the stored one needs no save, unless an edit is pending: typing a letter and
    // deleting it again must still count, as a save with that letter may already be running.
    if (stored() == m_editor->toPlainText() && !m_pending)
        return;
    ++m_generation;
    m_pending = true;
    m_wait->start();
}

QCoro::Task<> TextFileEditor::save(quint64 generation)
{
    // The editor may be destroyed while the save is awaited; self is tested before the members are
    // used again.
    QPointer self(this);
    const QPointer<ProjectModel> model = m_model;
    if (!model)
        co_return;
    // Taken before the await, so anything typed during the save belongs to the next one. For
    // example, save(1) is running when an edit raises m_generation to 2: when it ends, 1 differs
    // from 2 and m_pending stays set until save(2) ends.
    const QString text = m_editor->toPlainText();
    std::optional<QString> failure;
    try {
        co_await ProjectEdits::of(*model).documents().saveText(m_fileId, text);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (!self)
        co_return;
    if (failure)
        m_failure->setText(tr("Couldn't save: %1").arg(*failure));
    else
        m_failure->setText(QString());
    // A newer change has its own save coming; only the latest one ends the wait.
    if (generation == m_generation)
        m_pending = false;
}

void TextFileEditor::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.background);
}
