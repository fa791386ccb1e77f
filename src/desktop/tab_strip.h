#pragma once

#include "views/project/project_pick.h"

#include <QWidget>

#include <optional>

class DeskState;
class DeskLayoutButton;
class DeskTab;
class QHBoxLayout;
class QScrollArea;
struct DeskStyles;

//! The row of editor tabs: the pinned Home tab, one tab per open pick whose file is in
//! the tree, and the "+" menu, all scrolling sideways together. The active tab is
//! scrolled into view whenever it changes and whenever the strip's width does, and an
//! edge fades where more tabs lie beyond it.
class TabStrip : public QWidget
{
    Q_OBJECT
public:
    TabStrip(DeskState &desk, const DeskStyles &styles, QWidget *parent = nullptr);

    //! The tabs as drawn, Home first.
    QList<DeskTab *> tabWidgets() const { return m_tabs; }
    DeskLayoutButton *plusButton() const { return m_plus; }
    //! Whether tabs lie beyond the leading or the trailing edge, faded there.
    bool moreBefore() const;
    bool moreAfter() const;

    static QString viewTitle(const QString &name);
    static QString viewSymbol(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    //! An ordinary mouse wheel scrolls the tabs sideways.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void showActive();
    void placeFades();

    DeskState &m_desk;
    const DeskStyles &m_styles;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_layout;
    DeskLayoutButton *m_plus;
    QList<DeskTab *> m_tabs;
    QList<ProjectPick> m_picks; // what each tab stands for, in the same order
    std::optional<ProjectPick> m_shownActive; // the active pick last scrolled into view
    QWidget *m_fadeBefore;
    QWidget *m_fadeAfter;
};
