#pragma once

#include "desktop/explorer/explorer_line.h"

#include <QListView>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QTimer>

class ExplorerModel;
class ExplorerState;
class SkeletonPulse;
struct ExplorerStyle;

//! The explorer's lazy list. A single click acts only once the double-click time has
//! passed, so a double click (a rename) never also acts as one; dragging a node offers
//! its payload; drags over the list light up the folder under the pointer and drops
//! go to that folder. The placeholders pulse while the project loads, and the list can
//! scroll past its last line by the style's bottom space. From the keyboard, Up and Down
//! move the current line (the selection follows), Right unfolds a folder or steps into
//! it, Left folds it or steps to the parent, Return acts as a click, F2 renames and the
//! Menu key or Shift+F10 opens the line's menu.
class ExplorerView : public QListView
{
    Q_OBJECT

public:
    ExplorerView(ExplorerState &state, ExplorerModel &model, const ExplorerStyle &style, QWidget *parent = nullptr);
    ~ExplorerView() override;

    //! True while placeholder lines show and pulse.
    bool isPulsing() const;
    //! True while the current line shows its focus ring: the list has focus that came
    //! from the keyboard, or keys moved it since the last click.
    bool showsFocus() const { return m_keyboardFocus && hasFocus(); }

    //! The folder a drop at \a pos goes into: a folder row itself, a file row's folder,
    //! the top level anywhere else.
    FolderId folderAt(const QPoint &pos) const;

    void doItemsLayout() override;

Q_SIGNALS:
    //! A single click on a line, after the double-click time.
    void lineClicked(const QString &key);
    void lineDoubleClicked(const QString &key);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    QString keyAt(const QPoint &pos) const;
    //! Makes \a row current, and its node the selection.
    void goTo(int row);
    //! Runs the pulse while the list shows placeholders, stops it otherwise.
    void followLoading();

    ExplorerState &m_state;
    ExplorerModel &m_model;
    const ExplorerStyle &m_style;
    SkeletonPulse *m_pulse;
    QTimer m_click;
    QString m_clickKey;
    QString m_pressKey;
    QPoint m_pressPos;
    bool m_doubled = false;
    bool m_keyboardFocus = false;
    FolderId m_over; //!< the folder the drag is over
};
