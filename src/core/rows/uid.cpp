#include "core/rows/uid.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace {

constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr quint32 kAlphabetSize = sizeof(kAlphabet) - 1;

QChar randomCharacter()
{
    // Draws at or above the largest multiple of 36 below 2^32 are thrown away, so
    // every character is exactly equally likely.
    constexpr quint32 limit = quint32((quint64(1) << 32) / kAlphabetSize * kAlphabetSize);
    quint32 draw;
    do {
        draw = QRandomGenerator::system()->generate();
    } while (draw >= limit);
    return QLatin1Char(kAlphabet[draw % kAlphabetSize]);
}

} // namespace

QString uid(const QString &prefix)
{
    return uid(prefix, QDateTime::currentMSecsSinceEpoch());
}

QString uid(const QString &prefix, qint64 msecsSinceEpoch)
{
    QString id = prefix + QLatin1Char('-') + QString::number(qMax<qint64>(msecsSinceEpoch, 0), 36)
        + QLatin1Char('-');
    for (int i = 0; i < 5; ++i)
        id += randomCharacter();
    return id;
}
