/*
 * Fills the shared page style from the theme's colour tokens and the story lines' title font,
 * whose family both fonts keep while sized() replaces size and weight.
 */
#include "views/planning/planning_page_style.h"

#include "views/planning/planning_style_p.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

using Color::Token;
using PlanningStyle::sized;

PlanningPageStyle PlanningPageStyle::build(const Styles &styles, const StoryStyles &stories)
{
    const Tokens &c = styles.colors;
    const QFont text = stories.line.titleFont;
    PlanningPageStyle s;
    s.background = c[Token::bg];
    s.ink = c[Token::ink];
    s.muted = c[Token::muted];
    s.failure = c[Token::stRed];
    s.title = sized(text, 22, QFont::DemiBold);
    // Absolute spacing is in pixels: letters stand 0.3 closer together.
    s.title.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    s.hint = sized(text, 13);
    return s;
}
