#pragma once

#include <QStringView>
#include <QtGlobal>

#include <limits>
#include <optional>

//! Whole-number arithmetic for figures that come from outside data: it saturates at
//! the 64-bit range instead of overflowing, and rounds exact quotients instead of
//! going through binary floating point (23 of 40 is 57.5 %, which rounds to 58).
namespace Numbers {

using Wide = __int128;

inline qint64 saturate(Wide value)
{
    constexpr qint64 high = std::numeric_limits<qint64>::max();
    constexpr qint64 low = std::numeric_limits<qint64>::min();
    return value > high ? high : value < low ? low : qint64(value);
}

inline qint64 add(qint64 a, qint64 b)
{
    return saturate(Wide(a) + Wide(b));
}

//! numerator / denominator rounded to the nearest whole number, halves away from
//! zero. \a denominator must be positive.
inline qint64 roundedQuotient(Wide numerator, Wide denominator)
{
    const Wide magnitude = (2 * (numerator < 0 ? -numerator : numerator) + denominator) / (2 * denominator);
    return saturate(numerator < 0 ? -magnitude : magnitude);
}

//! numerator / denominator rounded up. \a denominator must be positive.
inline qint64 ceilQuotient(Wide numerator, Wide denominator)
{
    const Wide quotient = numerator / denominator;
    return saturate(numerator % denominator > 0 ? quotient + 1 : quotient);
}

//! A whole base-10 number: an optional sign and ASCII digits, nothing else, within
//! the 64-bit range.
inline std::optional<qint64> parseInteger(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    Wide value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > Wide(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
    }
    value = negative ? -value : value;
    if (value != Wide(saturate(value)))
        return std::nullopt;
    return qint64(value);
}

} // namespace Numbers
