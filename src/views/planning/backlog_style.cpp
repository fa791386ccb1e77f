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
    s.background = c[Token::bg];
    s.ink = c[Token::ink];
    s.muted = c[Token::muted];
    s.note = c[Token::stAmber];
    s.failure = c[Token::stRed];
    s.panel = c[Token::panel];
    s.line = c[Token::line];
    s.lineStrong = c[Token::lineStrong];
    s.active = c[Token::active];
    s.addOutline = c[Token::brandText];
    s.addOutline.setAlphaF(0.5);
    s.shaping = c[Token::stViolet];
    s.dots = PlanningStyle::statusDots(c);
    s.title = sized(text, 22, QFont::DemiBold);
    s.title.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    s.hint = sized(text, 13);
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
