/*
 * Builds the look of the projects home for one appearance as a plain value. The appearance goes
 * only into the colour tokens; the fonts are the same for each, and sizes and spacings keep the
 * defaults declared in the structs. focusRing derives a ring from those colours and a control's
 * corner radius.
 */
#include "desktop/projects/projects_styles.h"

#include "views/theme/fonts.h"

ProjectsStyles ProjectsStyles::build(Appearance appearance)
{
    // The empty braces leave the four parts at their member defaults; the references below then
    // set the fonts in place.
    ProjectsStyles styles{Tokens(appearance), {}, {}, {}, {}};
    ProjectsFrameStyle &f = styles.frame;
    f.heading = Fonts::system(11, QFont::DemiBold, 0.8);

    ProjectsPageStyle &p = styles.page;
    p.greeting = Fonts::system(28, QFont::DemiBold, -0.4);
    p.summary = Fonts::system(14.5);
    p.needTitle = Fonts::system(13.5, QFont::Medium);
    p.needDetail = Fonts::system(12.5);
    p.needProject = Fonts::system(12);
    p.projectsTitle = Fonts::system(15, QFont::DemiBold);
    p.chip = Fonts::system(12.5);
    p.chipCount = Fonts::system(11);
    p.activity = Fonts::system(13);
    p.activityWho = Fonts::system(13, QFont::Medium);
    p.age = Fonts::system(11.5);
    p.nothing = Fonts::system(13);

    ProjectCardStyle &c = styles.card;
    c.name = Fonts::system(15, QFont::DemiBold);
    c.description = Fonts::system(12.5);
    c.headline = Fonts::system(12.5, QFont::Medium);
    c.headlineDetail = Fonts::system(12.5);
    c.small = Fonts::system(12);
    c.smallStrong = Fonts::system(12, QFont::Medium);
    c.role = Fonts::system(10.5, QFont::DemiBold);
    c.last = Fonts::system(11.5);

    ProjectsBlockStyle &b = styles.block;
    b.sectionTitle = Fonts::system(15, QFont::DemiBold);
    b.sectionHint = Fonts::system(13);
    b.newCard = Fonts::system(13.5);
    b.empty = Fonts::system(13);
    b.outline = Fonts::system(14, QFont::Medium);
    b.sideLink = Fonts::system(13);
    b.workspaceName = Fonts::system(13.5, QFont::Medium);
    b.workspaceCount = Fonts::system(12);
    return styles;
}

FocusRing ProjectsStyles::focusRing(qreal radius) const
{
    constexpr qreal width = 2;
    // Half the width comes off the radius: 8 gives 8 - 2 / 2 = 7, and a radius under 1 gives 0,
    // not a negative one.
    return {colors[Color::Token::brandText], width, std::max<qreal>(radius - width / 2, 0)};
}
