/*
 * Gathers the backlog's colours, fonts and page measures into one value, with colours from the
 * theme's tokens and typefaces from the story lines' title and key fonts; the view builds it at
 * construction and again when the appearance changes.
 */
#include "views/planning/backlog_style.h"

#include "views/planning/planning_style_p.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

using Color::Token;
using PlanningStyle::sized;

BacklogStyle BacklogStyle::build(const Styles &styles, const StoryStyles &stories)
{
    const Tokens &c = styles.colors;
    const QFont text = stories.line.titleFont;
    const QFont mono = stories.line.keyFont;
    BacklogStyle s;
    s.page = PlanningPageStyle::build(styles, stories);
    s.note = c[Token::stAmber];
    s.panel = c[Token::panel];
    s.line = c[Token::line];
    s.lineStrong = c[Token::lineStrong];
    s.active = c[Token::active];
    s.addOutline = c[Token::brandText];
    // Fades this copy alone; the theme's own brandText token keeps its opacity.
    s.addOutline.setAlphaF(0.5);
    s.shaping = c[Token::stViolet];
    s.dots = PlanningStyle::statusDots(c);
    s.chip = sized(text, 12);
    s.search = sized(text, 12.5);
    s.key = sized(mono, 12);
    s.epicTitle = sized(text, 14.5, QFont::DemiBold);
    s.rowTitle = sized(text, 13);
    s.small = sized(text, 12);
    s.message = sized(text, 12.5);
    s.add = sized(text, 14);
    return s;
}
