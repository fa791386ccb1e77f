/*
 * Holds the colour values behind the tokens and maps stored colour names to tokens. A Tokens
 * object runs resolve over each token once, so later lookups are plain array reads. The enum, the
 * pairs table and tokenCount are tied together by position: a new token needs its row at the same
 * index.
 */
#include "views/theme/tokens.h"

#include <QStringList>

namespace Color {

namespace {

// Both values are 0xRRGGBB without alpha.
struct Pair
{
    quint32 light;
    quint32 dark;
};

// Indexed by Token; brandSoft is the one with transparency and is built apart.
constexpr std::array<Pair, tokenCount> pairs{{
    {0xD4FF3F, 0xD4FF3F}, // brand
    {0x0A0A0A, 0x0A0A0A}, // onBrand
    {0, 0},               // brandSoft
    {0x4B6400, 0xD4FF3F}, // brandText
    {0xFFFFFF, 0x0B0B0D}, // bg
    {0xF7F7F5, 0x0F0F12}, // side
    {0xFFFFFF, 0x141417}, // panel
    {0xEFEFEC, 0x1A1A1E}, // hover
    {0xE6E6E1, 0x232329}, // active
    {0xE8E8E4, 0x1F1F24}, // line
    {0xD6D6D0, 0x2B2B31}, // lineStrong
    {0x111113, 0xEDEDEF}, // ink
    {0x55555D, 0xA9A9B1}, // text2
    {0x6E6E76, 0x8B8B94}, // muted
    {0x2F6FE0, 0x5B93F0}, // stBlue
    {0xD93D42, 0xE5484D}, // stRed
    {0x7E4FD9, 0x9C7AF0}, // stViolet
    {0x23874F, 0x3FAE6E}, // stGreen
    {0x9A6516, 0xE0A21B}, // stAmber
    {0x007A80, 0x16AAB0}, // stTeal
    {0xC23C7E, 0xE06BA4}, // stPink
}};

} // namespace

// Takes the channels out by shifting and masking: 0xD4FF3F gives red 212, green 255 and blue 63.
QColor rgb(quint32 value)
{
    return QColor::fromRgb((value >> 16) & 0xFF, (value >> 8) & 0xFF, value & 0xFF);
}

QColor resolve(Token token, Appearance appearance)
{
    // Has to come before the table lookup, as the row for brandSoft only keeps the later indexes
    // in place and would give opaque black.
    if (token == Token::brandSoft) {
        QColor soft = appearance == Appearance::dark ? rgb(0xD4FF3F) : rgb(0x96BE00);
        soft.setAlphaF(appearance == Appearance::dark ? 0.08f : 0.12f);
        return soft;
    }
    const Pair &pair = pairs[std::size_t(token)];
    return rgb(appearance == Appearance::dark ? pair.dark : pair.light);
}

// For example, "bg-st-blue/10" becomes "st-blue/10", its first piece is "st-blue", and the result
// is stBlue. Empty pieces are skipped, so a leading slash does not hide the name. The comparison
// is case-sensitive.
Token token(QStringView stored)
{
    QString name = stored.toString();
    name.remove(QStringLiteral("bg-"));
    const QStringList pieces = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString first = pieces.isEmpty() ? QString() : pieces.first();

    static const std::array<std::pair<QLatin1String, Token>, 7> statuses{{
        {QLatin1String("st-blue"), Token::stBlue},
        {QLatin1String("st-red"), Token::stRed},
        {QLatin1String("st-violet"), Token::stViolet},
        {QLatin1String("st-green"), Token::stGreen},
        {QLatin1String("st-amber"), Token::stAmber},
        {QLatin1String("st-teal"), Token::stTeal},
        {QLatin1String("st-pink"), Token::stPink},
    }};
    for (const auto &[text, status] : statuses) {
        if (first == text)
            return status;
    }
    return Token::brand;
}

QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

} // namespace Color

Tokens::Tokens(Appearance appearance)
    : m_appearance(appearance)
{
    // The cast from the index works because the enum counts up from 0 without gaps and tokenCount
    // is taken from its last entry.
    for (int i = 0; i < Color::tokenCount; ++i)
        m_colors[std::size_t(i)] = Color::resolve(Color::Token(i), appearance);
}
