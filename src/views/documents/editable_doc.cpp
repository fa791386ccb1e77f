#include "views/documents/editable_doc.h"

#include "core/edits/document_edits.h"
#include "core/edits/outbox.h"
#include "core/backend/error_text.h"
#include "core/edits/project_edits.h"
#include "core/markdown/doc_blocks.h"
#include "core/project/project_model.h"
#include "views/controls/push_button.h"
#include "views/documents/block_field.h"
#include "views/documents/doc_styles.h"
#include "views/layouts/lazy_column.h"
#include "views/markdown/markdown_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTimer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

constexpr int autosaveMs = 600;

//! Saves \a text as the file's draft; the view may be gone by then, the model too. A save
//! kept for later is no failure: the outbox shows it as waiting.
QCoro::Task<> saveDraft(QPointer<ProjectModel> model, QString fileId, QString text, QPointer<EditableDoc> view)
{
    if (!model)
        co_return;
    try {
        co_await ProjectEdits::of(*model).documents().saveDraft(fileId, text);
    } catch (const Outbox::Kept &) {
        co_return;
    } catch (const std::exception &error) {
        if (view)
            Q_EMIT view->failed(errorMessage(error), text);
        co_return;
    }
    if (view)
        Q_EMIT view->saved();
}

//! A rendered block: highlighted under the pointer and opened by a click when editable.
//! Screen readers read its text as its name.
class BlockRow : public QWidget
{
public:
    BlockRow(const DocStyles &style, const QString &source, QWidget *content, bool editable,
             std::function<void(QWidget *)> open, QWidget *parent)
        : QWidget(parent), m_style(style), m_editable(editable), m_open(std::move(open))
    {
        setAccessibleName(MarkdownView::plainText(source));
        auto *box = new QVBoxLayout(this);
        box->setContentsMargins(style.blockInsetX, style.blockInsetY, style.blockInsetX, style.blockInsetY);
        content->setParent(this);
        content->setAttribute(Qt::WA_TransparentForMouseEvents, editable);
        box->addWidget(content);
        if (editable) {
            setToolTip(tr("Click to edit"));
            setCursor(Qt::IBeamCursor);
        }
        setAttribute(Qt::WA_Hover, editable);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (m_editable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open(this);
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_editable || !underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_style.blockRadius, m_style.blockRadius);
        painter.fillPath(path, m_style.hover);
    }

    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
            update();
        return QWidget::event(event);
    }

private:
    const DocStyles &m_style;
    const bool m_editable;
    std::function<void(QWidget *)> m_open;
};

} // namespace

EditableDoc::EditableDoc(const DocStyles &style, ProjectModel &model, const QString &fileId, const QString &content,
                         bool editable, bool hideStatusLine, BlockRenderer render, QWidget *parent)
    : QWidget(parent), m_style(style), m_model(&model), m_fileId(fileId), m_content(content), m_editable(editable),
      m_hideStatusLine(hideStatusLine), m_render(std::move(render)), m_column(new LazyColumn(this)),
      m_guess(style.fieldFont, 0), m_autosave(new QTimer(this))
{
    // The rows reach past the text by their insets: the screen places this view past
    // its text column by as much.
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_column);
    m_column->setSpacing(style.spacing - 2 * style.blockInsetY);
    // Holds the focus a closed field gives back; no Tab stop of its own.
    setFocusPolicy(Qt::ClickFocus);
    m_autosave->setSingleShot(true);
    m_autosave->setInterval(autosaveMs);
    connect(m_autosave, &QTimer::timeout, this, &EditableDoc::save);
    rebuild();
}

EditableDoc::~EditableDoc()
{
    endEdit();
}

void EditableDoc::setContent(const QString &content)
{
    if (m_written == content)
        m_written.reset();
    if (content == m_content)
        return;
    m_content = content;
    rebuild();
}

void EditableDoc::setEditable(bool editable)
{
    if (m_editable == editable)
        return;
    m_editable = editable;
    // The rows take clicks only when editable: all of them are built anew.
    m_column->setItems({}, {}, {});
    rebuild();
}

std::optional<qsizetype> EditableDoc::editing() const
{
    return m_edit ? std::optional(m_edit->index()) : std::nullopt;
}

QPlainTextEdit *EditableDoc::field() const
{
    return m_field ? m_field->editor() : nullptr;
}

QList<QWidget *> EditableDoc::blockRows() const
{
    QList<QWidget *> rows = m_column->widgets();
    rows.removeIf([this](QWidget *row) { return row == m_field || (m_append && m_append->parentWidget() == row); });
    return rows;
}

void EditableDoc::rebuild()
{
    // The save a hide starts hands back the new text at once; the queued rebuild shows it.
    if (m_hiding)
        return;
    // Items are keyed by their source, so unchanged blocks keep their rows.
    const QString fieldKey = QStringLiteral("\u0001field");
    const DocBlocks blocks(m_content);
    const qsizetype opened = m_edit ? m_edit->index() : -1;
    QStringList keys;
    m_blockOfItem.clear();
    for (qsizetype i = 0; i < blocks.count(); ++i) {
        if (i == opened) {
            keys.append(fieldKey);
            m_blockOfItem.append(i);
            continue;
        }
        const QString source = blocks.source(i);
        if (m_hideStatusLine && source.startsWith(QLatin1String("**Status:**")))
            continue;
        keys.append(source);
        m_blockOfItem.append(i);
    }
    QString appendLabel;
    if (m_field && opened >= blocks.count()) {
        keys.append(fieldKey);
        m_blockOfItem.append(opened);
    } else if (m_editable) {
        appendLabel = blocks.count() == 0 ? tr("Start writing") : tr("Add a paragraph");
        keys.append(QStringLiteral("\u0001append ") + appendLabel);
        m_blockOfItem.append(blocks.count());
    }
    const auto build = [this, keys, fieldKey, appendLabel](qsizetype item) -> QWidget * {
        if (keys[item] == fieldKey)
            return m_field;
        if (item == keys.size() - 1 && !appendLabel.isEmpty()) {
            auto *line = new QWidget;
            auto *row = new QHBoxLayout(line);
            row->setContentsMargins(0, 0, 0, 0);
            m_append = new PushButton(m_style.append, QStringLiteral("+  ") + appendLabel, line);
            // Queued: opening the new block rebuilds the rows, this button's among them.
            connect(m_append, &QAbstractButton::clicked, this, [this] { open(DocBlocks(m_content).count()); },
                    Qt::QueuedConnection);
            row->addWidget(m_append);
            row->addStretch(1);
            return line;
        }
        return new BlockRow(m_style, keys[item], m_render(keys[item], false), m_editable, [this](QWidget *row) {
            const qsizetype at = m_column->indexOf(row);
            if (at >= 0)
                open(m_blockOfItem[at]);
        }, nullptr);
    };
    const auto guess = [this, keys](qsizetype item, int width) {
        return m_guess(keys[item], width - 2 * m_style.blockInsetX) + 2 * m_style.blockInsetY;
    };
    if (appendLabel.isEmpty())
        m_append = nullptr;
    m_column->setItems(keys, build, guess);
    m_column->keep(keys.indexOf(fieldKey));
}

void EditableDoc::open(qsizetype index)
{
    if (!m_editable)
        return;
    const QString before = m_content;
    const std::optional<qsizetype> finished = editing();
    finish();
    // A save just started holds the finished block's change: the new block opens in it,
    // later blocks shifted by the blocks that change added or removed.
    const QString base = m_written.value_or(m_content);
    if (finished && index > *finished)
        index += DocBlocks(base).count() - DocBlocks(before).count();
    m_edit.emplace(base, index);
    m_field = new BlockField(m_style, m_edit->opened(), this);
    connect(m_field, &BlockField::edited, this, &EditableDoc::schedule);
    connect(m_field, &BlockField::ended, this, &EditableDoc::finish);
    rebuild();
    m_field->editor()->setFocus(Qt::OtherFocusReason);
}

void EditableDoc::schedule()
{
    m_autosave->start();
}

QString EditableDoc::current() const
{
    if (m_model) {
        if (const std::optional<Version> latest = m_model->latest(m_fileId))
            return latest->content;
    }
    return m_content;
}

std::optional<QString> EditableDoc::next(const BlockEdit &edit, const QString &text)
{
    const std::optional<QString> document = edit.apply(current(), text);
    if (!document)
        Q_EMIT failed(tr("This part changed in a newer version meanwhile, so your edit wasn't saved. "
                         "Copy it, then open the block again."),
                      QString());
    return document;
}

void EditableDoc::save()
{
    if (!m_edit || !m_field)
        return;
    const QString text = m_field->text();
    const QString now = current();
    const std::optional<QString> document = next(*m_edit, text);
    if (!document || *document == now)
        return;
    m_edit->wrote(now, *document, text);
    saveDraft(m_model, m_fileId, *document, this);
}

void EditableDoc::finish()
{
    if (!m_edit)
        return;
    endEdit();
    rebuild();
}

void EditableDoc::endEdit()
{
    if (!m_edit)
        return;
    m_autosave->stop();
    BlockEdit edit = *m_edit;
    const QString text = m_field ? m_field->text() : QString();
    m_edit.reset();
    if (m_field) {
        // Focus stays in the document instead of moving on to the next control.
        if (m_field->isAncestorOf(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        m_field->disconnect(this);
        m_field->hide();
        m_field->deleteLater();
        m_field = nullptr;
    }
    if (text != edit.opened()) {
        const std::optional<QString> document = next(edit, text);
        if (document && *document != current()) {
            m_written = *document;
            saveDraft(m_model, m_fileId, *document, this);
        }
    }
}

void EditableDoc::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!m_edit)
        return;
    {
        const QScopedValueRollback hiding(m_hiding, true);
        endEdit();
    }
    // Hidden as its window closes, the view may be on its way out: redraw later.
    QMetaObject::invokeMethod(this, &EditableDoc::rebuild, Qt::QueuedConnection);
}
