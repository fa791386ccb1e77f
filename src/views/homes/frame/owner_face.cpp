/*
 * Shows who owns something as a circle, in one of three ways: the agent's symbol, a member's
 * avatar, or initials. refresh() decides between them, and sets the avatar's visibility and the
 * tooltip; paintEvent() draws only when the avatar child is hidden. It runs at construction, when
 * the owner changes and when the account's people change, while a change of appearance just
 * repaints.
 */
#include "views/homes/frame/owner_face.h"

#include "core/account/account.h"
#include "core/account/initials.h"
#include "core/backend/storage_addresses.h"
#include "core/project/project_model.h"
#include "views/controls/avatar.h"
#include "views/controls/plain_text.h"
#include "views/homes/frame/home_context.h"
#include "views/theme/fonts.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QPainter>

namespace Homes {

using Color::Token;

namespace {

// Compared exactly, letter case included; in any other case the word is looked up like a person's
// name.
const QString agent = QStringLiteral("Vantoly");

} // namespace

OwnerFace::OwnerFace(const Context &context, const QString &owner, int size, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_owner(owner)
    , m_size(size)
    , m_avatar(new Avatar(context.theme.styles().avatar, context.images, size, this))
{
    setFixedSize(size, size);
    connect(&context.account, &Account::peopleChanged, this, &OwnerFace::refresh);
    connect(&context.theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    refresh();
}

void OwnerFace::setOwner(const QString &owner)
{
    if (owner == m_owner)
        return;
    m_owner = owner;
    refresh();
}

std::optional<Person> OwnerFace::person() const
{
    if (m_owner.isEmpty())
        return std::nullopt;
    const QString lowered = m_owner.toLower();
    // Held in a local for the whole loop, so the iterators found in it stay valid.
    const QHash<QString, Person> people = m_context.account.people();
    for (const Member &member : m_context.model.project().members) {
        const auto found = people.constFind(member.personId);
        // A member whose person is not known yet is skipped; peopleChanged brings another
        // refresh().
        if (found == people.constEnd())
            continue;
        // The id must match exactly, the names in any letter case. All three tests are made member
        // by member, so an earlier member's first name wins over a later member's id; of two
        // members called Ann, "ann" gives the first.
        if (found->id == m_owner || found->name.toLower() == lowered || found->first().toLower() == lowered)
            return *found;
    }
    return std::nullopt;
}

QString OwnerFace::initialsOf(const QString &owner)
{
    QString result;
    const QStringList words = owner.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // At most two words count and repeated spaces add none: "mary  ann smith" gives "MA", "mary"
    // gives "M", and an empty owner gives an empty string.
    for (qsizetype i = 0; i < words.size() && i < 2; ++i)
        result += People::leading(words.at(i), 1);
    return result.toUpper();
}

void OwnerFace::refresh()
{
    // The agent is settled before any lookup, so a member of the same name is not shown in its
    // place.
    const std::optional<Person> found = m_owner == agent ? std::nullopt : person();
    m_avatar->setVisible(found.has_value());
    if (found) {
        m_avatar->setPerson(found->initials, found->tint, Backend::photo(*found).value_or(QUrl()));
        setToolTip(plainToolTip(found->name));
    } else if (m_owner == agent) {
        setToolTip({});
    } else {
        setToolTip(m_owner.isEmpty() ? tr("Nobody yet") : plainToolTip(m_owner));
    }
    update();
}

QSize OwnerFace::sizeHint() const
{
    return {m_size, m_size};
}

void OwnerFace::paintEvent(QPaintEvent *)
{
    if (m_avatar->isVisible())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    const QRectF circle(0, 0, m_size, m_size);
    painter.setPen(Qt::NoPen);
    if (m_owner == agent) {
        painter.setBrush(colors[Token::brand]);
        painter.drawEllipse(circle);
        // Half the face, centred: size 20 gives a glyph of 10 at offset 5. The lower bound keeps
        // it at 1 for a face of size 1.
        const int glyph = qMax(1, m_size / 2);
        const QIcon icon = Icon::symbol(QStringLiteral("sparkles"), colors[Token::onBrand], glyph);
        icon.paint(&painter, QRect((m_size - glyph) / 2, (m_size - glyph) / 2, glyph, glyph));
        return;
    }
    painter.setBrush(colors[Token::active]);
    painter.drawEllipse(circle);
    painter.setPen(colors[Token::ink]);
    // Scales with the face: a size of 20 gives a font size of 8.
    painter.setFont(Fonts::system(0.4 * m_size, QFont::DemiBold));
    painter.drawText(circle, Qt::AlignCenter, m_owner.isEmpty() ? QStringLiteral("\u2013") : initialsOf(m_owner));
}

} // namespace Homes
