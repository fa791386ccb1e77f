#pragma once

#include "views/theme/theme.h"

#include <QObject>

//! Gives `painted` (a Dot, a Rule or any widget with setColor) the colour of `token` in
//! `theme`, now and after each change of appearance. Returns `painted`.
template<typename Painted>
Painted *inThemeColor(Painted *painted, Theme &theme, Color::Token token)
{
    const auto apply = [painted, &theme, token] { painted->setColor(theme.styles().colors[token]); };
    apply();
    QObject::connect(&theme, &Theme::appearanceChanged, painted, apply);
    return painted;
}
