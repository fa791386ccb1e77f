/*
 * Switches between a web frame that renders HTML and a view of its source, both held in one stack
 * under a two-button bar. The buttons go through setShowsSource(), which builds the source view on
 * first use and brings the preview up to date on the way back. For a project file the model's
 * change signal also refreshes the preview, but only while it is the side on show.
 */
#include "views/files/html_screen.h"

#include "core/project/project_model.h"
#include "views/controls/segment_button.h"
#include "views/files/file_styles.h"
#include "views/files/text_file_editor.h"
#include "views/files/text_screen.h"
#include "views/previews/web_frame.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

HtmlScreen::HtmlScreen(const FileStyles &style, const QString &html, ProjectModel *model, const QString &fileId,
                       bool editable, QWidget *parent)
    : QWidget(parent), m_style(style), m_html(html), m_model(model), m_fileId(fileId), m_editable(editable),
      m_previewButton(new SegmentButton(style.segment, tr("Preview"), true, false, this)),
      m_sourceButton(new SegmentButton(style.segment, tr("Source"), false, false, this)),
      m_stack(new QStackedWidget(this)), m_frame(new WebFrame(m_stack))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setFixedHeight(style.switchBarHeight);
    bar->setAccessibleName(tr("Show"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    for (SegmentButton *button : {m_previewButton, m_sourceButton}) {
        // Each button takes half of the switch: 200 gives 100 apiece, and the stretches on both
        // sides centre the pair.
        button->setFixedWidth(style.switchWidth / 2);
        row->addWidget(button);
    }
    row->addStretch(1);
    column->addWidget(bar);
    column->addWidget(m_stack, 1);
    m_stack->addWidget(m_frame);

    connect(m_previewButton, &SegmentButton::clicked, this, [this] { setShowsSource(false); });
    connect(m_sourceButton, &SegmentButton::clicked, this, [this] { setShowsSource(true); });
    if (m_model)
        connect(m_model, &ProjectModel::filesChanged, this, &HtmlScreen::refreshPreview);
    refreshPreview();
}

void HtmlScreen::setShowsSource(bool source)
{
    if (m_source == source)
        return;
    m_source = source;
    m_previewButton->set(tr("Preview"), !source, false);
    m_sourceButton->set(tr("Source"), source, false);
    // Built once and then kept in the stack, so switching back and forth doesn't discard the
    // editor or its text.
    if (source && !m_sourceView) {
        if (m_model && !m_fileId.isEmpty())
            m_sourceView = new TextFileEditor(m_style, *m_model, m_fileId, m_editable, m_stack);
        else
            m_sourceView = new TextScreen(m_style, m_html, m_stack);
        m_stack->addWidget(m_sourceView);
    }
    // Changes that arrived while the source was showing were skipped by refreshPreview(), so the
    // frame catches up here. This relies on m_source having been set above.
    if (!source)
        refreshPreview();
    m_stack->setCurrentWidget(source ? m_sourceView : m_frame);
}

// The stored text wins when there is a project file; the HTML given at construction stands in when
// the model is gone, the file was removed or its body has no "text".
QString HtmlScreen::previewText() const
{
    if (!m_model || m_fileId.isEmpty())
        return m_html;
    const auto found = m_model->files().constFind(m_fileId);
    if (found == m_model->files().cend())
        return m_html;
    return found->bodyString(QStringLiteral("text")).value_or(m_html);
}

void HtmlScreen::refreshPreview()
{
    if (!m_source)
        m_frame->setSource(WebFrame::Source::html(previewText()));
}

void HtmlScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.background);
    // Covers the bottom pixel row of the bar: with a height of 40 it is drawn at y = 39.
    painter.fillRect(QRect(0, m_style.switchBarHeight - 1, width(), 1), m_style.line);
}
