/*
 * Fills a BoardStyle from the theme's colours and the two story line fonts, leaving sizes and gaps
 * at the struct's defaults; it holds copies, so another theme needs another build.
 */
#include "views/planning/board_style.h"

#include "views/planning/planning_style_p.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

using Color::Token;

using PlanningStyle::sized;

BoardStyle BoardStyle::build(const Styles &styles, const StoryStyles &stories)
{
    const Tokens &c = styles.colors;
    const QFont text = stories.line.titleFont;
    const QFont mono = stories.line.keyFont;
    BoardStyle s;
    s.page = PlanningPageStyle::build(styles, stories);
    s.note = c[Token::stAmber];
    s.column = c[Token::side];
    s.columnLine = c[Token::line];
    s.dropColumn = c[Token::brandSoft];
    s.dropLine = c[Token::brandText];
    // Fades only this copy: focusRing takes the same token below at its own alpha.
    s.dropLine.setAlphaF(0.5);
    s.card = c[Token::panel];
    s.cardLine = c[Token::line];
    s.cardHover = c[Token::lineStrong];
    s.focusRing = c[Token::brandText];
    s.dots = PlanningStyle::statusDots(c);
    s.columnTitle = sized(text, 13, QFont::DemiBold);
    s.count = sized(text, 12);
    s.columnPoints = sized(text, 11.5);
    s.key = sized(mono, 11.5);
    s.cardTitle = sized(text, 13, QFont::Medium);
    s.small = sized(text, 11.5);
    s.epic = sized(text, 11);
    return s;
}
