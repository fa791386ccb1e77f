#pragma once

#include "views/connectors/connector_forms.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <optional>

class ConnectorForm;
class ProjectConnectors;
class QLabel;
class QVBoxLayout;
struct ConnectorProvider;
struct ConnectorStyle;

//! The panel from which a member connects a tool: for the team (the catalogue's team
//! providers and another MCP server) or for themselves (the personal providers). One card
//! per provider: its status when it is in the list above, its open form, or its buttons.
class AddConnector : public QWidget
{
    Q_OBJECT
public:
    //! Narrower than this, one card per row.
    static constexpr int singleBelow = 480;

    AddConnector(const ConnectorStyle &style, ProjectConnectors &connectors, QString returnTo, bool personal,
                 QWidget *parent = nullptr);
    ~AddConnector() override;

    //! The providers the panel offers, in catalogue order; the team panel ends with "custom".
    static QStringList offered(bool personal);
    //! The offered ids in rows: two a row (one when \a single), the open form's card on a
    //! row of its own.
    static QList<QStringList> rows(const QStringList &ids, const std::optional<QString> &form, bool single);
    //! The title of a provider card's main button.
    static QString mainTitle(const ConnectorProvider &provider);
    //! True when the main button connects at once; false when it opens the provider's form.
    static bool addsAtOnce(const ConnectorProvider &provider);

    //! Provider id to the status of that provider's connection in the list above.
    void setAdded(const QHash<QString, QString> &added);

    std::optional<QString> form() const { return m_form; }
    std::optional<QString> busy() const { return m_busy; }
    std::optional<QString> note() const { return m_note; }
    bool noteIsError() const { return m_noteIsError; }
    bool isSingle() const { return m_single; }
    const ConnectorFormValues &values() const { return m_values; }
    //! The card rows as shown.
    QList<QStringList> shownRows() const { return m_rows; }

    //! Opens the form of \a id (closing any other), empties the token, hides the notice.
    void openForm(const QString &id);
    //! Makes the connection: opens the sign-in address in the browser when the reply has
    //! one; otherwise, once the new connection is connected or waits for a sign-in, empties
    //! the token and e-mail and announces connected(). A failure, or a new connection that
    //! isn't working, shows as the panel's red notice and leaves the form open.
    QCoro::Task<> connectTo(QString provider, QJsonObject extra);

Q_SIGNALS:
    //! A connection was made without a sign-in in the browser.
    void connected();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    //! Why the new connection \a id, as the list now holds it, isn't working; none when it
    //! is connected, waits for a sign-in, or isn't listed.
    std::optional<QString> unfinished(const std::optional<QString> &id) const;
    //! Puts the cards in rows, making anew only the cards whose look changed: an open
    //! form stays the same widget, with its typed text, its focus and its place.
    void rebuild();
    //! What the card of \a id shows besides its provider.
    QString cardState(const QString &id) const;
    QWidget *card(const QString &id);
    QWidget *customCard();
    void addForm(QVBoxLayout *layout, const ConnectorProvider *provider);

    const ConnectorStyle &m_style;
    QPointer<ProjectConnectors> m_connectors;
    const QString m_returnTo;
    const bool m_personal;
    QHash<QString, QString> m_added;
    std::optional<QString> m_form;
    std::optional<QString> m_busy;
    std::optional<QString> m_note;
    bool m_noteIsError = false;
    bool m_single = false;
    ConnectorFormValues m_values;
    QList<QStringList> m_rows;
    QLabel *m_noteLabel;
    QWidget *m_cards;
    //! The cards shown, by provider id, and the state each was made for.
    QHash<QString, std::pair<QWidget *, QString>> m_cardOf;
};
