/*
 * Shows one workspace as child widgets laid over a fill that the row paints itself. The
 * constructor sets the name, the counts and the selection, and nothing here changes them later, so
 * new values need a new row. Hover is the state that moves: it triggers a repaint, and paintEvent
 * asks fill for the colour.
 */
#include "desktop/projects/workspace_row.h"

#include "desktop/desk_paint_p.h"
#include "desktop/projects/projects_blocks.h"
#include "desktop/projects/projects_styles.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/workspace_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using Color::Token;

WorkspaceRow::WorkspaceRow(const ProjectsStyles &styles, const TileStyle &tile, ImageCache *cache,
                           const Workspace &workspace, bool selected, int projects, int people, QWidget *parent)
    : LayoutButton(parent)
    , m_styles(styles)
    , m_workspace(workspace)
    , m_selected(selected)
{
    setAccessibleName(workspace.name);
    setFixedHeight(48);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    const Tokens &c = styles.colors;
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(10);
    auto *face = new WorkspaceTile(tile, cache, workspace.name, workspace.color, workspace.logo().value_or(QUrl()), 28, this);
    // Lets the pointer through, so that a press on the tile lands on the row.
    face->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(face);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    // One line, cut rather than widening the sidebar.
    texts->addWidget(ProjectsBlocks::elidingFaceLabel(workspace.name, styles.block.workspaceName, c[Token::ink], this));
    m_count = faceLabel(countLine(projects, people), styles.block.workspaceCount, c[Token::muted], this);
    texts->addWidget(m_count);
    row->addLayout(texts, 1);
    row->addSpacing(4);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

QString WorkspaceRow::countLine(int projects, int people)
{
    // Exactly 1 takes the singular and 0 the plural: 0 and 1 give "0 projects · 1 person".
    const QString projectWord = projects == 1 ? tr("project") : tr("projects");
    const QString personWord = people == 1 ? tr("person") : tr("people");
    return QStringLiteral("%1 %2 · %3 %4").arg(projects).arg(projectWord).arg(people).arg(personWord);
}

QString WorkspaceRow::count() const
{
    return m_count->text();
}

QColor WorkspaceRow::fill() const
{
    // Selection is tested first, so hovering a selected row does not change its fill.
    if (m_selected)
        return m_styles.colors[Token::active];
    return isHovered() ? m_styles.colors[Token::hover] : QColor(Qt::transparent);
}

FocusRing WorkspaceRow::focusRing() const
{
    // The same 8 as the corners in paintEvent, so the ring follows the fill.
    return m_styles.focusRing(8);
}

void WorkspaceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(DeskPaint::rounded(rect(), 8), fill());
}
