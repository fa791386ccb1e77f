#pragma once

#include "core/rows/account_rows.h"
#include "views/controls/layout_button.h"

class ImageCache;
class QLabel;
struct ProjectsStyles;
struct TileStyle;

//! A workspace in the projects home's sidebar: its tile, its name and how many of the
//! user's projects and of its people it holds; filled while selected, or while the
//! pointer is over it. A click selects it; the sidebar attaches its menu.
class WorkspaceRow : public LayoutButton
{
    Q_OBJECT
public:
    WorkspaceRow(const ProjectsStyles &styles, const TileStyle &tile, ImageCache *cache, const Workspace &workspace,
                 bool selected, int projects, int people, QWidget *parent = nullptr);

    //! "<p> project(s) · <m> person/people".
    static QString countLine(int projects, int people);

    const Workspace &workspace() const { return m_workspace; }
    bool isSelected() const { return m_selected; }
    QString count() const;
    //! The fill drawn now.
    QColor fill() const;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    const ProjectsStyles &m_styles;
    Workspace m_workspace;
    bool m_selected;
    QLabel *m_count;
};
