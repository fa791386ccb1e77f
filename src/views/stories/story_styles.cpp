/*
 * The colour tokens of one appearance become the looks of the story controls and cards. build()
 * creates the tokens once and hands them to the helpers, which fill in colours and fonts; sizes
 * and spacings keep the defaults of the structs.
 */
#include "views/stories/story_styles.h"

#include "views/theme/fonts.h"
#include "views/theme/styles.h"

using Color::Token;

namespace {

StoryFieldStyle fieldStyle(const Tokens &c)
{
    StoryFieldStyle style;
    style.caption = c[Token::muted];
    style.text = c[Token::ink];
    style.outline = c[Token::line];
    style.focusOutline = c[Token::muted];
    style.invalidOutline = c[Token::stRed];
    style.chevron = c[Token::muted];
    style.placeholder = c[Token::muted];
    style.captionFont = Fonts::system(10.5, QFont::Medium, 0.5);
    style.captionFont.setCapitalization(QFont::AllUppercase);
    style.font = Fonts::system(13, QFont::Normal);
    // A copy, so it has to come after the font it repeats is set.
    style.numberFont = style.font;
    style.menu = menuStyle(c);
    return style;
}

StoryCardStyle cardStyle(const Tokens &c)
{
    StoryCardStyle style;
    style.fill = c[Token::panel];
    style.border = c[Token::line];
    style.key = c[Token::ink];
    style.note = c[Token::stAmber];
    style.muted = c[Token::muted];
    style.badge = c[Token::text2];
    style.failure = c[Token::stRed];
    style.keyFont = Fonts::fixed(12.5);
    style.keyFont.setWeight(QFont::Medium);
    style.noteFont = Fonts::system(12, QFont::Normal);
    style.smallFont = style.noteFont;
    style.pctFont = Fonts::system(12.5, QFont::Normal);
    style.badgeFont = Fonts::system(11.5, QFont::Normal);
    return style;
}

} // namespace

StoryStyles StoryStyles::build(Appearance appearance)
{
    const Tokens c(appearance);
    // These braces fill members by position. Neighbouring colours share a type, so a swapped pair
    // would still compile; a new member in the header must keep this order in step.
    return StoryStyles{
        fieldStyle(c),
        SourceLinkStyle{c[Token::muted], c[Token::ink], Fonts::system(12, QFont::Normal)},
        StoryLineStyle{c[Token::muted], c[Token::ink], c[Token::brandText], c[Token::muted], Fonts::fixed(12),
                       Fonts::system(13, QFont::Normal), Fonts::fixed(12)},
        cardStyle(c),
    };
}
