#pragma once

#include <QColor>
#include <QStringView>

#include <array>

//! Which of the two looks a colour is drawn for.
enum class Appearance { light, dark };

namespace Color {

enum class Token {
    brand, onBrand, brandSoft, brandText,
    bg, side, panel, hover, active, line, lineStrong,
    ink, text2, muted,
    stBlue, stRed, stViolet, stGreen, stAmber, stTeal, stPink,
};
inline constexpr int tokenCount = int(Token::stPink) + 1;

//! The opaque colour 0xRRGGBB; the top byte is ignored.
QColor rgb(quint32 value);

//! The colour a token has in one appearance.
QColor resolve(Token token, Appearance appearance);

//! \a color with its opacity multiplied by \a opacity (0 to 1).
QColor faded(QColor color, qreal opacity);

//! The token a stored colour string names: "bg-" is removed wherever it stands, the
//! part after a "/" is ignored, and the seven "st-…" names match exactly; anything
//! else (including "bg-brand" and "") is brand.
Token token(QStringView stored);

} // namespace Color

//! Every token resolved for one appearance.
class Tokens
{
public:
    explicit Tokens(Appearance appearance);

    Appearance appearance() const { return m_appearance; }
    QColor operator[](Color::Token token) const { return m_colors[std::size_t(token)]; }

private:
    Appearance m_appearance;
    std::array<QColor, Color::tokenCount> m_colors;
};
