#pragma once

#include "core/connectors/connectors.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class Account;
class ProjectConnectors;
class ProjectModel;
class PushButton;
class QHBoxLayout;
class QLabel;
class QMenu;
class QToolButton;
struct ConnectorStyle;

//! One connection in the connectors sheet: its brand tile, name, state line, maker and
//! creator, and for those who manage it, sign-in, a menu with sync and check, and removal
//! with a confirmation. The outcome of the last action shows under it.
class ConnectedRow : public QWidget
{
    Q_OBJECT
public:
    ConnectedRow(const ConnectorStyle &style, const Connector &c, bool manage, ProjectConnectors &connectors,
                 ProjectModel &model, const Account &account, QString returnTo, QWidget *parent = nullptr);

    const Connector &connector() const { return m_c; }
    //! Shows \a c, keeping the row's own state (running action, confirmation, note).
    void setConnector(const Connector &c);

    std::optional<QString> busy() const { return m_busy; }
    bool isConfirming() const { return m_confirm; }
    std::optional<QString> note() const { return m_note; }
    bool noteIsError() const { return m_noteIsError; }

    //! The actions, as the buttons and the menu start them.
    QCoro::Task<> reconnect();
    QCoro::Task<> check();
    QCoro::Task<> remove();
    //! Hands a sync to the agent as a chat turn.
    void sync();
    QCoro::Task<> switchSync();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();
    void buildActions(QHBoxLayout *layout);
    void setNote(const QString &note, bool error);
    //! \a action runs: its control spins and the others wait.
    void begin(const QString &action);
    //! The running action ended, with \a note when it has one to leave.
    void finish(const std::optional<QString> &note, bool error);

    const ConnectorStyle &m_style;
    Connector m_c;
    const bool m_manage;
    QPointer<ProjectConnectors> m_connectors;
    QPointer<ProjectModel> m_model;
    const Account &m_account;
    const QString m_returnTo;
    std::optional<QString> m_busy;
    bool m_confirm = false;
    std::optional<QString> m_note;
    bool m_noteIsError = false;
    bool m_hover = false;
    QWidget *m_content = nullptr;
};
