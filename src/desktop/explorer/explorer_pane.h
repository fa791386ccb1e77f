#pragma once

#include "desktop/explorer/explorer_style.h"
#include "desktop/explorer/name_field.h"
#include "views/forms/alert_sheet.h"

#include <QFileDialog>
#include <QMenu>
#include <QPointer>
#include <QWidget>

class DeleteToast;
class DeskState;
class ExplorerModel;
class ExplorerState;
class ExplorerView;
class PushButton;
class QAction;
class QLabel;
class Timeline;

//! The desk's left pane: the header with its actions, the project's tree, the toast of
//! the last deletion and the timeline of the open file. Its state lives in an
//! ExplorerState; the expanded folders and shown versions are the desk's. A new look
//! restyles it in place, so the selection, a name being typed and the toast stay.
class ExplorerPane : public QWidget
{
    Q_OBJECT

public:
    ExplorerPane(DeskState &desk, const Styles &styles, QWidget *parent = nullptr);
    ~ExplorerPane() override;

    ExplorerState &state() const { return *m_state; }
    ExplorerModel &listModel() const { return *m_model; }
    ExplorerView *view() const { return m_view; }
    DeleteToast *toast() const { return m_toast; }
    Timeline *timeline() const { return m_timeline; }
    QAction *deleteAction() const { return m_delete; }
    //! The header's buttons, in their order; only "Collapse folders" for a member who may not edit.
    const QList<PushButton *> &headerButtons() const { return m_buttons; }
    //! What shows now, or null.
    NameField *nameField() const { return m_field; }
    QMenu *menu() const { return m_menu; }
    AlertSheet *failureBox() const { return m_failureBox; }
    QFileDialog *fileDialog() const { return m_fileDialog; }

    //! Takes the look of \a styles, the new appearance's.
    void restyle(const Styles &styles);

    //! Opens the context menu of the line at \a pos of the list's viewport.
    void showMenu(const QPoint &pos);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    PushButton *headerButton(const QString &symbol, const QString &help);
    void applyStyle();
    void showField();
    void showFailure();
    void showImport();
    void askWhereToSave(const QString &fileId);

    DeskState &m_desk;
    const Styles *m_styles;
    ExplorerStyle m_style;
    ExplorerState *m_state;
    ExplorerModel *m_model;
    QLabel *m_title = nullptr;
    QWidget *m_header = nullptr;
    QList<PushButton *> m_buttons;
    ExplorerView *m_view = nullptr;
    DeleteToast *m_toast = nullptr;
    Timeline *m_timeline = nullptr;
    QAction *m_delete = nullptr;
    QPointer<NameField> m_field;
    QPointer<QMenu> m_menu;
    QPointer<AlertSheet> m_failureBox;
    QPointer<QFileDialog> m_fileDialog;
};
