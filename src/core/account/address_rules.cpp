/*
 * Turns typed or pasted text into lower-case addresses, and addresses and names into what is
 * stored or suggested. parseEmails() scans the text by hand for runs that look like addresses,
 * while inviteList() splits it at fixed separators and unwraps each piece with bare().
 * suggestedName() builds on companyDomain(), and the two cutting functions hand their limits to
 * leading().
 */
#include "core/account/address_rules.h"

#include "core/account/initials.h"
#include "core/account/public_webmail.h"
#include "core/text/texts_p.h"

#include <QRegularExpression>
#include <QSet>

namespace People {

namespace {

bool separatesAddresses(QChar c)
{
    return c.isSpace() || c == u'<' || c == u'>' || c == u',' || c == u';' || c == u'"' || c == u'\'';
}

//! \a run without the full stops that end it.
QStringView withoutClosingStops(QStringView run)
{
    while (run.endsWith(u'.'))
        run.chop(1);
    return run;
}

//! Text before an "@", then some text, a "." and more text after it.
bool looksLikeAddress(QStringView run)
{
    const qsizetype at = run.indexOf(u'@', 1);
    // lastIndexOf() counts a negative start from the end, so runs shorter than two characters are
    // answered without it.
    const qsizetype dot = run.size() < 2 ? -1 : run.lastIndexOf(u'.', run.size() - 2);
    return at >= 1 && dot >= at + 2;
}

//! A typed piece without the "<…>" or quotes around it and the full stops after it; a
//! name written right before "<address>" goes with the brackets.
QStringView bare(QStringView piece)
{
    const qsizetype open = piece.lastIndexOf(u'<');
    if (open >= 0) {
        const qsizetype close = piece.indexOf(u'>', open);
        if (close > open)
            piece = piece.sliced(open + 1, close - open - 1);
    }
    const auto wrapper = [](QChar c) { return c == u'"' || c == u'\'' || c == u'<' || c == u'>'; };
    while (!piece.isEmpty() && wrapper(piece.front()))
        piece = piece.sliced(1);
    while (!piece.isEmpty() && (wrapper(piece.back()) || piece.back() == u'.'))
        piece.chop(1);
    return piece;
}

} // namespace

std::optional<QString> companyDomain(const QString &address)
{
    if (!address.contains(u'@'))
        return std::nullopt;
    const QStringList pieces = address.split(u'@', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString domain = Texts::trimmedHorizontally(pieces.last().toLower());
    if (domain.isEmpty() || publicWebmailDomains().contains(domain))
        return std::nullopt;
    return domain;
}

QString suggestedName(const QString &address)
{
    const std::optional<QString> domain = companyDomain(address);
    if (!domain)
        return {};
    const QStringList labels = domain->split(u'.', Qt::SkipEmptyParts);
    if (labels.isEmpty())
        return {};
    QStringList words;
    // The label "blue-sky_labs" of "blue-sky_labs.example" gives "Blue Sky Labs".
    for (const QString &word : labels.first().split(QRegularExpression(QStringLiteral("[-_]")), Qt::SkipEmptyParts))
        words.append(word.left(1).toUpper() + word.mid(1));
    return words.join(u' ');
}

QStringList parseEmails(const QString &text)
{
    QStringList result;
    QSet<QString> seen;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && separatesAddresses(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !separatesAddresses(text.at(i)))
            ++i;
        const QStringView run = withoutClosingStops(QStringView(text).sliced(start, i - start));
        // Going on without a result cannot loop forever: i has moved past the run, or stands at
        // the end of the text with an empty run.
        if (!looksLikeAddress(run))
            continue;
        const QString address = run.toString().toLower();
        if (!seen.contains(address)) {
            seen.insert(address);
            result.append(address);
        }
    }
    return result;
}

QStringList inviteList(const QString &text)
{
    QStringList result;
    static const QRegularExpression separators(QStringLiteral("[, ;\\n\\t]"));
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        const QString trimmed = Texts::trimmedHorizontally(piece);
        // bare() returns a view into trimmed, so trimmed has to be a named variable that outlives
        // it.
        const QString address = bare(trimmed).toString().toLower();
        if (address.contains(u'@') && address.contains(u'.'))
            result.append(address);
    }
    return result;
}

QString cleanedName(const QString &name)
{
    // Trimming comes first, or leading spaces would use up part of the allowed length.
    return leading(Texts::trimmedHorizontally(name), maxNameLength, maxNameBytes);
}

QString cutDescription(const QString &description)
{
    return leading(description, maxDescriptionLength, maxDescriptionBytes);
}

} // namespace People
