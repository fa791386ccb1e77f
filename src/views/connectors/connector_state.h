#pragma once

#include "core/connectors/connectors.h"
#include "views/theme/tokens.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

struct Person;

//! How a connection's state line reads: a title, an optional symbol before it, their
//! colours, a tool tip, and whether a spinner stands in for the symbol.
struct StateLine
{
    QString text;
    QString symbol; //!< none: the text alone
    Color::Token titleColor = Color::Token::ink;
    //! The symbol's colour; none: the primary text colour.
    std::optional<Color::Token> iconColor;
    QString toolTip;
    bool spinner = false;

    friend bool operator==(const StateLine &, const StateLine &) = default;
};

//! The texts a connection row shows.
class ConnectorTexts
{
    Q_DECLARE_TR_FUNCTIONS(ConnectorTexts)
public:
    //! The state of a connected tool that is not an app connection, as of \a now.
    static StateLine syncState(const Connector &c, const QDateTime &now);
    //! The row's state line: sign-in, following and sync states, or the failure.
    static StateLine state(const Connector &c, const QDateTime &now);
    //! What follows the state line: " · " and the maker (the catalogue's, else the
    //! server's host), then " · connected by <first name>" or " · added by …" when the
    //! creator is among \a people.
    static QString subtitle(const Connector &c, const QHash<QString, Person> &people);
};
