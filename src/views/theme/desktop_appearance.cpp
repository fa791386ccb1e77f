/*
 * Tracks whether the desktop prefers a dark or a light look and announces changes. The constructor
 * first settles on a fallback taken from the palette, then subscribes to the portal's change
 * signal and reads the current value once. The first reply and later signals both go through
 * apply(), which turns the value into an appearance and passes it to setAppearance(). Without a
 * session bus the fallback stays in force.
 */
#include "views/theme/desktop_appearance.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTheme, "app.vantoly.theme")

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");
// Read once at start; a portal that hangs must not hold up the window for long.
constexpr int readTimeoutMs = 500;

// Read() answers a variant that older portals wrap once more.
QVariant unwrap(QVariant value)
{
    // Peels one wrapper per pass, so a plain number, a singly wrapped one and a doubly wrapped one
    // all come out the same.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = qvariant_cast<QDBusVariant>(value).variant();
    return value;
}

} // namespace

void DesktopAppearance::setAppearance(Appearance appearance)
{
    if (m_appearance == appearance)
        return;
    // Stored before the signal goes out, so a slot that calls appearance() already gets the new
    // value.
    m_appearance = appearance;
    Q_EMIT appearanceChanged(m_appearance);
}

PortalAppearance::PortalAppearance(const QPalette &desktopPalette, QObject *parent)
    : DesktopAppearance(parent)
    , m_fallback(fromPalette(desktopPalette))
{
    setAppearance(m_fallback);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed before the read, so a change made between the two still reaches settingChanged().
    // The slot is looked up by this signature text, which must match its declaration.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));

    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    read << appearanceGroup << colorSchemeKey;
    // Blocks the calling thread until the reply or the timeout; on an error the fallback set above
    // remains.
    const QDBusMessage reply = bus.call(read, QDBus::Block, readTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        apply(reply.arguments().constFirst());
    else
        qCDebug(lcTheme) << "no colour scheme from the desktop portal:" << reply.errorName();
}

std::optional<Appearance> PortalAppearance::fromColorScheme(uint scheme)
{
    switch (scheme) {
    case 1:
        return Appearance::dark;
    case 2:
        return Appearance::light;
    default:
        return std::nullopt;
    }
}

Appearance PortalAppearance::fromPalette(const QPalette &palette)
{
    // Equal lightness counts as light. A window at 40 with text at 230 gives dark.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
        ? Appearance::dark
        : Appearance::light;
}

void PortalAppearance::settingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The portal sends this signal for its other settings too.
    if (group == appearanceGroup && key == colorSchemeKey)
        apply(value.variant());
}

void PortalAppearance::apply(const QVariant &value)
{
    const QVariant scheme = unwrap(value);
    bool ok = false;
    const uint number = scheme.toUInt(&ok);
    // With a light fallback, 1 gives dark, while 0 or a value that is no number gives light.
    setAppearance(ok ? fromColorScheme(number).value_or(m_fallback) : m_fallback);
}
