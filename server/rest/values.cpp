/*
 * Turns query text and raw JSON into the value kept in a database column, following the column's
 * type. fromJson deals with nulls, jsonb, text arrays, booleans and plain numbers itself and
 * passes strings for the other types on to fromText, so the uuid, timestamp and text rules stand
 * in one place. Bad input leaves both functions as a thrown error, while parseTimestamp reports it
 * by returning no value and lets its caller decide. No state is shared apart from patterns
 * compiled once.
 */
#include "values.h"
#include "core/account/public_webmail.h"

#include "auth/auth_service.h"
#include "json_text.h"
#include "query_grammar.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>

namespace Server::Values {

namespace {

QString typeName(ColumnType type)
{
    switch (type) {
    case ColumnType::Uuid: return QStringLiteral("uuid");
    case ColumnType::Integer: return QStringLiteral("integer");
    case ColumnType::Boolean: return QStringLiteral("boolean");
    case ColumnType::Json: return QStringLiteral("jsonb");
    case ColumnType::TextArray: return QStringLiteral("text[]");
    case ColumnType::Timestamp: return QStringLiteral("timestamp with time zone");
    default: return QStringLiteral("text");
    }
}

// Being noreturn lets the cases in fromText end with this call, without a return or break after
// it. Both texts go through one arg call, so a "%1" inside the caller's input isn't replaced in
// turn.
[[noreturn]] void invalid(const Column &column, const QString &text)
{
    throw restError(400, QStringLiteral("22P02"),
                    QStringLiteral("invalid input syntax for type %1: \"%2\"").arg(typeName(column.type), text.left(200)));
}

// The brackets make a lone value such as `"a"` into an array document. Malformed input parses to
// an empty array, whose element 0 is undefined and so fails the type tests in fromJson.
QJsonValue scalarOf(const QByteArray &raw)
{
    return QJsonDocument::fromJson('[' + raw + ']').array().at(0);
}

} // namespace

QString nonNull(const QString &text)
{
    return text.isNull() ? QString::fromLatin1("") : text;
}

bool isPublicWebmail(const QString &domain)
{
    return People::publicWebmailDomains().contains(domain.toLower());
}

bool isUuid(const QString &text)
{
    // Letters of either case match; fromText lowers them afterwards, so one id has one stored
    // spelling.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    return pattern.match(text).hasMatch();
}

std::optional<qint64> parseTimestamp(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,9}))?)?)?\\s*(Z|z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // Groups that didn't take part read as 0, so a date alone means midnight. The pattern only
    // checks the shape: 2024-02-30 gets past it and is refused by the validity test below.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    qint64 micros = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch() * 1000;
    // The fraction is padded or cut to six digits, not rounded: ".5" gives 500000 and ".1234567"
    // gives 123456.
    micros += m.captured(7).leftJustified(6, u'0').left(6).toLongLong();
    const QString offset = m.captured(8);
    if (offset.size() > 1) {
        const QString digits = offset.mid(1).remove(u':');
        const int minutes = digits.left(2).toInt() * 60 + digits.mid(2).toInt();
        // A zone ahead of UTC is subtracted: 12:00+05:30 has 330 minutes and becomes 06:30 UTC. A
        // bare "+05" leaves no minute digits, which read as 0.
        micros -= (offset.at(0) == u'-' ? -1 : 1) * qint64(minutes) * 60'000'000;
    }
    return micros;
}

QVariant fromText(const Column &column, const QString &text)
{
    switch (column.type) {
    case ColumnType::Uuid:
        if (!isUuid(text))
            invalid(column, text);
        return text.toLower();
    case ColumnType::Integer: {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (!ok)
            invalid(column, text);
        return value;
    }
    case ColumnType::Boolean:
        if (const std::optional<bool> value = QueryGrammar::readBoolean(text))
            return *value ? 1 : 0;
        invalid(column, text);
    case ColumnType::Timestamp:
        if (const auto micros = parseTimestamp(text))
            return *micros;
        invalid(column, text);
    case ColumnType::Json:
    case ColumnType::TextArray:
        if (!JsonText::isValid(text.toUtf8()))
            invalid(column, text);
        return text;
    default:
        return nonNull(text);
    }
}

QVariant fromJson(const Table &table, const Column &column, const QByteArray &raw)
{
    const QByteArray trimmed = raw.trimmed();
    // Tested before the type, so a JSON null becomes SQL NULL in a jsonb column too.
    if (trimmed == "null") {
        if (column.notNull)
            throw restError(400, QStringLiteral("23502"),
                            QStringLiteral("null value in column \"%1\" of relation \"%2\" violates not-null constraint")
                                .arg(column.name, table.name));
        return QVariant();
    }
    if (column.type == ColumnType::Json)
        return QString::fromUtf8(trimmed);
    if (column.type == ColumnType::TextArray) {
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed);
        if (!doc.isArray())
            invalid(column, QString::fromUtf8(trimmed));
        for (const QJsonValue &item : doc.array()) {
            if (!item.isString())
                invalid(column, QString::fromUtf8(trimmed));
        }
        return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
    }
    const QJsonValue value = scalarOf(trimmed);
    switch (column.type) {
    case ColumnType::Integer:
        if (value.isString())
            return fromText(column, value.toString());
        // Matching the raw text keeps large numbers exact and refuses 1.0 and 1e3. Eighteen digits
        // always fit in qint64.
        if (!QRegularExpression(QStringLiteral("^-?\\d{1,18}$")).match(QString::fromUtf8(trimmed)).hasMatch())
            invalid(column, QString::fromUtf8(trimmed));
        return trimmed.toLongLong();
    case ColumnType::Boolean:
        if (!value.isBool())
            invalid(column, QString::fromUtf8(trimmed));
        return value.toBool() ? 1 : 0;
    default:
        if (!value.isString())
            invalid(column, QString::fromUtf8(trimmed));
        return fromText(column, value.toString());
    }
}

} // namespace Server::Values
