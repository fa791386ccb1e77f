/*
 * Shows roles as painted chips and, when enabled, offers a menu to change them. A picked action
 * runs choose(), which works out the new list with chosen(), puts the check mark back and emits
 * the list; the button's own roles stay as constructed, so new roles need a new button. sizeHint()
 * and paintEvent() step over chips, gaps and chevron alike and must stay in line.
 */
#include "views/people/role_picker_menu.h"

#include "core/account/roles.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/tokens.h"

#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

using Color::Token;

namespace {

constexpr int pickerChipHeight = 20;
constexpr int chipPadding = 7;
constexpr int pickerGap = 4;
constexpr int pickerChevron = 8;
// Room around the chips for the focus ring.
constexpr int pickerRingRoom = 3;
constexpr qreal pickerRingWidth = 2;

QFont chipFont()
{
    return Fonts::system(11, QFont::DemiBold);
}

int pickerChipWidth(const QFontMetrics &metrics, Role role)
{
    return metrics.horizontalAdvance(shortName(role)) + 2 * chipPadding;
}

} // namespace

RolePickerMenu::RolePickerMenu(const Tokens &colors, const QList<Role> &roles, bool enabled, QWidget *parent)
    : PaintedButton(parent)
    , m_colors(colors)
    , m_roles(roles)
    , m_enabled(enabled)
{
    QStringList names;
    for (Role role : roles)
        names.append(label(role));
    setAccessibleName(names.join(QStringLiteral(", ")));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    if (!enabled) {
        setEnabled(false);
        return;
    }
    setCursor(Qt::PointingHandCursor);
    // A click opens the menu without taking the focus, as a tool button does.
    setFocusPolicy(Qt::TabFocus);
    auto *menu = new QMenu(this);
    for (Role role : allRoles()) {
        QAction *action = menu->addAction(label(role));
        action->setCheckable(true);
        action->setChecked(roles.contains(role));
        connect(action, &QAction::triggered, this, [this, action, role] { choose(action, role); });
    }
    setMenu(menu);
}

// Taking pm out of a list that holds just pm leaves nothing, so there is no result and choose()
// emits nothing.
std::optional<QList<Role>> RolePickerMenu::chosen(const QList<Role> &roles, Role role)
{
    QList<Role> next = roles;
    if (roles.contains(role))
        next.removeAll(role);
    else
        next.prepend(role);
    if (next.isEmpty())
        return std::nullopt;
    return sortRoles(next);
}

// Qt has already flipped the action when it triggers, so its mark is set back from m_roles;
// setChecked() doesn't trigger again. A last role is thus checked again without a signal.
void RolePickerMenu::choose(QAction *action, Role role)
{
    const std::optional<QList<Role>> next = chosen(m_roles, role);
    // The check mark shows the held roles until the caller hands new ones.
    action->setChecked(m_roles.contains(role));
    if (next)
        Q_EMIT changed(*next);
}

// Chips of 30 and 40 with a chevron take 30 + 4 + 40 + 4 + 8 = 86; 3 on each side for the ring
// makes 92 wide, and 20 + 6 makes 26 high.
QSize RolePickerMenu::sizeHint() const
{
    const QFontMetrics metrics(chipFont());
    int width = 0;
    for (Role role : m_roles)
        width += (width ? pickerGap : 0) + pickerChipWidth(metrics, role);
    if (m_enabled)
        width += (width ? pickerGap : 0) + pickerChevron;
    return {width + 2 * pickerRingRoom, pickerChipHeight + 2 * pickerRingRoom};
}

QSize RolePickerMenu::minimumSizeHint() const
{
    return sizeHint();
}

FocusRing RolePickerMenu::focusRing() const
{
    // Half of 26 less half of 2 gives 12, the radius of a line drawn 1 inside a 26-high capsule.
    return {m_colors[Token::brandText], pickerRingWidth, (pickerChipHeight + 2 * pickerRingRoom) / 2.0 - pickerRingWidth / 2};
}

void RolePickerMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(chipFont());
    const QFontMetrics metrics(chipFont());
    const int top = (height() - pickerChipHeight) / 2;
    int x = pickerRingRoom;
    for (Role role : m_roles) {
        const QRectF chip(x, top, pickerChipWidth(metrics, role), pickerChipHeight);
        QPainterPath capsule;
        capsule.addRoundedRect(chip, pickerChipHeight / 2.0, pickerChipHeight / 2.0);
        painter.fillPath(capsule, m_colors[Token::brandSoft]);
        painter.setPen(m_colors[Token::brandText]);
        painter.drawText(chip, Qt::AlignCenter, shortName(role));
        // Moves one gap past the chip, where the next chip or the chevron starts: chips of 30 and
        // 40 lead from 3 to 37 and 81, and the chevron ends at 89, 3 short of the hinted 92.
        x += int(chip.width()) + pickerGap;
    }
    if (m_enabled) {
        const QIcon icon = Icon::symbol(QStringLiteral("chevron.down"), m_colors[Token::muted], pickerChevron);
        icon.paint(&painter, QRect(x, (height() - pickerChevron) / 2, pickerChevron, pickerChevron));
    }
}
