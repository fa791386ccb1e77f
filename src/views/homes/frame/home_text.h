#pragma once

#include "views/controls/eliding_label.h"
#include "views/theme/tokens.h"

class Theme;

namespace Homes {

//! A plain-text line of the homes in one font and colour token, following the theme.
//! On one line it is cut with "…"; wrapped it takes as many lines as it needs, or at
//! most `maxLines`. Either way it asks for the width of its text on one line, so a
//! first-fit arrangement sees the width that keeps it whole.
class Text : public ElidingLabel
{
    Q_OBJECT
public:
    Text(Theme &theme, const QFont &font, Color::Token token, const QString &text = {}, QWidget *parent = nullptr);

    Color::Token token() const { return m_token; }
    void setToken(Color::Token token);

    QSize sizeHint() const override;
    int heightForWidth(int width) const override;

private:
    void dress();

    Theme &m_theme;
    Color::Token m_token;
};

//! The muted line standing in for an empty list, wrapping, 8 above and below.
class EmptyNote : public Text
{
    Q_OBJECT
public:
    EmptyNote(Theme &theme, const QString &text, QWidget *parent = nullptr);
};

} // namespace Homes
