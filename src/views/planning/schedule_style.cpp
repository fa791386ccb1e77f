/*
 * Derives the fonts, colours and button looks of the schedule pages from the theme's colour tokens
 * and the story lines' two fonts. The result is a plain value with no tie to the theme, so a
 * change of theme needs a new build().
 */
#include "views/planning/schedule_style.h"

#include "views/planning/planning_style_p.h"
#include "views/stories/story_styles.h"
#include "views/theme/styles.h"

using Color::Token;
using PlanningStyle::sized;

namespace {

// Both variants share their measures. The one without an outline keeps a border 1 wide but
// transparent, and has the muted label.
PushButtonStyle compact(const Tokens &c, const QFont &font, bool outlined)
{
    PushButtonStyle style;
    style.fill = Qt::transparent;
    style.label = outlined ? c[Token::ink] : c[Token::muted];
    style.hover = c[Token::hover];
    style.border = outlined ? c[Token::lineStrong] : QColor(Qt::transparent);
    style.focusRing = c[Token::brandText];
    style.font = font;
    style.paddingX = 10;
    style.height = 28;
    style.radius = 7;
    style.borderWidth = 1;
    style.focusWidth = 1;
    style.pressedOpacity = 1;
    return style;
}

} // namespace

ScheduleStyle ScheduleStyle::build(const Styles &styles, const StoryStyles &stories)
{
    const Tokens &c = styles.colors;
    const QFont text = stories.line.titleFont;
    const QFont mono = stories.line.keyFont;
    ScheduleStyle s;
    s.page = PlanningPageStyle::build(styles, stories);
    s.panel = c[Token::panel];
    s.text2 = c[Token::text2];
    s.line = c[Token::line];
    s.lineStrong = c[Token::lineStrong];
    s.active = c[Token::active];
    s.brandText = c[Token::brandText];
    s.formOutline = Color::faded(c[Token::brandText], 0.5);
    s.cardTitle = sized(text, 13, QFont::DemiBold);
    s.columnTitle = sized(text, 15, QFont::DemiBold);
    s.sprintName = sized(text, 14.5, QFont::DemiBold);
    s.small = sized(text, 12);
    s.smaller = sized(text, 11.5);
    s.message = sized(text, 12.5);
    s.body = sized(text, 13);
    s.statLabel = sized(text, 10.5, QFont::Medium);
    s.statLabel.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    s.statLabel.setCapitalization(QFont::AllUppercase);
    s.statValue = sized(text, 18, QFont::DemiBold);
    s.tileKey = sized(mono, 11.5);
    s.tileTitle = sized(text, 13, QFont::Medium);
    s.releasedName = sized(text, 13, QFont::Medium);
    s.field = styles.input;
    // Reads the outline of the field just copied, so these two lines must stay after that copy.
    s.field.focusOutline = s.field.outline;
    s.field.focusOutlineWidth = s.field.outlineWidth;
    s.outlined = compact(c, sized(text, 12.5, QFont::Medium), true);
    s.quiet = compact(c, sized(text, 12.5, QFont::Medium), false);
    s.chip = compact(c, sized(text, 11.5), true);
    // The chip starts as the outlined button and is then cut down: height 28 to 22, padding 10 to
    // 6, radius 7 to 5, and the fainter line.
    s.chip.border = c[Token::line];
    s.chip.height = 22;
    s.chip.paddingX = 6;
    s.chip.radius = 5;
    s.storyLine = stories.line;
    return s;
}
