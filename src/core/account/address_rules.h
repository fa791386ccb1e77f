#pragma once

#include <QString>
#include <QStringList>

#include <optional>

//! Rules that turn typed or signed-in addresses and names into what the membership
//! screens use. Pure; any thread.
namespace People {

//! The lower-case domain after the last "@" of \a address (spaces and tabs trimmed),
//! or none when there is no "@", nothing after it, or a public webmail domain.
std::optional<QString> companyDomain(const QString &address);

//! A workspace name from the company domain of \a address: the domain's first label,
//! split at "-" and "_", each word with a capital first letter. Empty without a domain.
QString suggestedName(const QString &address);

//! The addresses found in pasted text, lower case, each once in order of first
//! appearance. An address is a run of characters other than white space, "<>,;" and
//! quotes, holding an "@" with text before it and a "." with text on both sides after
//! it; full stops that end the run (the end of a sentence) are not part of it. Linear
//! in the length of the text.
QStringList parseEmails(const QString &text);

//! The invite form's list: \a text split at commas, spaces, semicolons, line feeds and
//! tabs, each piece trimmed, unwrapped from "<…>" or quotes (a name written right before
//! "<address>" is dropped with them), rid of full stops at its end and lower-cased; only
//! pieces holding both "@" and "." are kept, repeats included, in typed order.
QStringList inviteList(const QString &text);

//! A name as stored for a project or workspace: trimmed of spaces and tabs (never of
//! line breaks) and cut to its first 60 user-perceived characters, fewer where they
//! would pass 240 bytes of UTF-8.
QString cleanedName(const QString &name);
//! A description cut to its first 2000 user-perceived characters, fewer where they would
//! pass 8000 bytes of UTF-8.
QString cutDescription(const QString &description);

//! Longest stored name and description, in user-perceived characters and in UTF-8 bytes.
inline constexpr int maxNameLength = 60;
inline constexpr int maxNameBytes = 240;
inline constexpr int maxDescriptionLength = 2000;
inline constexpr int maxDescriptionBytes = 4 * maxDescriptionLength;

} // namespace People
