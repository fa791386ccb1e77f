#pragma once

#include "views/project/pick.h"

#include <QWidget>

class DeskState;
class DeskTab;
class QHBoxLayout;
class QScrollArea;
class QToolButton;
struct DeskStyles;

//! The row of editor tabs: the pinned Home tab, one tab per open pick whose file is in
//! the tree, and the "+" menu, all scrolling sideways together.
class TabStrip : public QWidget
{
    Q_OBJECT
public:
    TabStrip(DeskState &desk, const DeskStyles &styles, QWidget *parent = nullptr);

    //! The tabs as drawn, Home first.
    QList<DeskTab *> tabWidgets() const { return m_tabs; }
    QToolButton *plusButton() const { return m_plus; }

    static QString viewTitle(const QString &name);
    static QString viewSymbol(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    //! An ordinary mouse wheel scrolls the tabs sideways.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();

    DeskState &m_desk;
    const DeskStyles &m_styles;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_layout;
    QToolButton *m_plus;
    QList<DeskTab *> m_tabs;
    QList<Pick> m_picks; // what each tab stands for, in the same order
};
