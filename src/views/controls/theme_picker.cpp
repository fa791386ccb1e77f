/*
 * Builds a theme menu from a small table and keeps it in step with the Theme object. Picking an
 * entry writes its value to the theme, and refresh() then works out check marks and icons from the
 * stored setting rather than from the click, so the theme stays the one source of truth.
 */
#include "views/controls/theme_picker.h"

#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QActionGroup>

namespace {

struct Choice
{
    const char *text;
    const char *symbol;
    const char *value;
};

// The labels are marked for translation in the "ThemePicker" context, the one tr() looks them up
// in when the menu is built; the two must match.
constexpr Choice choices[] = {
    {QT_TRANSLATE_NOOP("ThemePicker", "Match system"), "desktopcomputer", "system"},
    {QT_TRANSLATE_NOOP("ThemePicker", "Light"), "sun.max", "light"},
    {QT_TRANSLATE_NOOP("ThemePicker", "Dark"), "moon", "dark"},
};

} // namespace

ThemePicker::ThemePicker(Theme *theme, QWidget *parent)
    : QMenu(tr("Theme"), parent)
    , m_theme(theme)
    , m_group(new QActionGroup(this))
{
    // The optional policy allows no entry to be checked, as needed for an unknown setting. It also
    // lets a click uncheck the current entry, which the refresh() after the pick puts right.
    m_group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (const Choice &choice : choices) {
        QAction *action = addAction(tr(choice.text));
        action->setCheckable(true);
        action->setData(QString::fromLatin1(choice.value));
        action->setProperty("symbol", QString::fromLatin1(choice.symbol));
        m_group->addAction(action);
    }
    connect(m_group, &QActionGroup::triggered, this, [this](QAction *action) {
        m_theme->setSetting(action->data().toString());
        refresh();
    });
    connect(m_theme, &Theme::settingChanged, this, &ThemePicker::refresh);
    // The icons are made with the style's colour of the moment, so a new appearance needs new
    // ones.
    connect(m_theme, &Theme::appearanceChanged, this, &ThemePicker::refresh);
    refresh();
}

void ThemePicker::refresh()
{
    const MenuStyle &style = m_theme->styles().menu;
    const QString setting = m_theme->setting();
    // The submenu's own icon when the setting matches no entry.
    QString current = QStringLiteral("desktopcomputer");
    for (QAction *action : m_group->actions()) {
        const QString symbol = action->property("symbol").toString();
        // setChecked() does not emit triggered, so refreshing never writes the setting back.
        action->setChecked(action->data().toString() == setting);
        action->setIcon(Icon::symbol(symbol, style.icon, style.iconSize));
        if (action->isChecked())
            current = symbol;
    }
    menuAction()->setIcon(Icon::symbol(current, style.icon, style.iconSize));
}
