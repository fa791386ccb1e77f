#pragma once

#include <QFont>
#include <QString>

//! A quick guess of how tall markdown will be when drawn, for blocks not built yet:
//! each source line wrapped at the font's average character width.
class HeightGuess
{
public:
    HeightGuess(const QFont &font, qreal lineSpacing);

    int operator()(QStringView markdown, int width) const;

private:
    int m_line;
    int m_char;
};
