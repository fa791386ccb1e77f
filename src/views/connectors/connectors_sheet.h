#pragma once

#include "core/connectors/connectors.h"
#include "core/rows/account_rows.h"
#include "views/connectors/connector_style.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <functional>
#include <optional>

class Account;
class AddConnector;
class ConnectedRow;
class ProjectConnectors;
class ProjectModel;
class QLabel;
class QVBoxLayout;
struct Styles;

//! The project's connections: the team's, the user's own, the panels to add either (by
//! the user's rights), what is synced and where sign-ins are kept, and "Done". It holds
//! no data: the rows follow the connectors model, which it starts when it is the model's own.
class ConnectorsSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int sheetWidth = 680;

    //! \a openChat shows the project's chat pane; it runs after the sheet has closed
    //! following a connection made without a browser sign-in.
    ConnectorsSheet(const Styles &styles, ProjectModel &model, ProjectConnectors &connectors, const Account &account,
                    std::function<void()> openChat, QWidget *parent = nullptr);

    //! Project admins and PMs manage the team's connections.
    static bool manages(const Project &project, const QString &meId);
    //! Members with a role other than client stakeholder connect tools of their own.
    static bool mayAddOwn(const Project &project, const QString &meId);
    //! "/p/<workspace slug>/<project slug>", with an empty slug for an unknown workspace.
    static QString returnTo(const Project &project, const std::optional<Workspace> &workspace);
    //! Provider to status, the oldest connection of each provider winning.
    static QHash<QString, QString> added(const QList<Connector> &connections);
    //! The sentence under the team's block while the list has not come, or none.
    std::optional<QString> teamNote() const;

    QList<ConnectedRow *> teamRows() const;
    QList<ConnectedRow *> personalRows() const;
    AddConnector *teamPanel() const { return m_teamPanel; }
    AddConnector *personalPanel() const { return m_personalPanel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    //! The row of \a c, made on first sight and kept by connection id.
    ConnectedRow *rowFor(const Connector &c, bool manage);

    ConnectorStyle m_style;
    ProjectModel &m_model;
    QPointer<ProjectConnectors> m_connectors;
    const Account &m_account;
    std::function<void()> m_openChat;
    bool m_manage;
    QString m_returnTo;
    QHash<QString, ConnectedRow *> m_rows;
    QLabel *m_teamNote;
    QVBoxLayout *m_team;
    QWidget *m_personalBlock;
    QVBoxLayout *m_personal;
    AddConnector *m_teamPanel = nullptr;
    AddConnector *m_personalPanel = nullptr;
};
