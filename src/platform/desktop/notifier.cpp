/*
 * Posts desktop notifications over D-Bus and reports clicks on them or a failed delivery. Calls
 * are asynchronous, so the caller never waits for the server. Each accepted notification gets an
 * id in the reply, under which m_infos keeps the caller's info until the server reports it closed;
 * a click looks it up there.
 */
#include "platform/desktop/notifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace Desktop {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString &method)
{
    return QDBusMessage::createMethodCall(service, path, interface, method);
}

//! \a text with &, < and > written as entities.
QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    // One pass over the original characters, so the & of an inserted entity is not escaped again:
    // "a<b" becomes "a&lt;b".
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            result += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            result += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            result += QLatin1String("&gt;");
        else
            result += c;
    }
    return result;
}

} // namespace

Notifier::Notifier(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    if (!m_bus.isConnected())
        return;
    // Naming the service makes the bus deliver only what the name's owner sends.
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    // Slots given as text are matched at run time: after a rename or a changed parameter this
    // still compiles, but the slot is no longer called.
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint, uint)));
}

void Notifier::askCapabilities()
{
    if (!m_bus.isConnected())
        return;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("GetCapabilities")), callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *answered) {
        const QDBusPendingReply<QStringList> reply = *answered;
        // A failed call leaves m_bodyMarkup as it was, and so do posts made before the reply
        // arrives.
        if (reply.isValid())
            m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        answered->deleteLater();
    });
}

void Notifier::post(const QString &title, const QString &body, const QVariantMap &info)
{
    if (!m_bus.isConnected()) {
        Q_EMIT undelivered(title, body, info);
        return;
    }
    QDBusMessage notify = call(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("vantoly")},
                            {QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    // The zero asks for a new notification instead of replacing one, and -1 leaves the timeout to
    // the server. Actions are pairs of key and label; "default" is the one invoked by clicking the
    // notification itself. The body is escaped only for servers that read markup, as others would
    // show the entities literally.
    notify << QStringLiteral("Vantoly") << uint(0) << QStringLiteral("vantoly") << title
           << (m_bodyMarkup ? escaped(body) : body) << QStringList{QStringLiteral("default"), QString()} << hints
           << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify, callTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, title, body, info](QDBusPendingCallWatcher *answered) {
        const QDBusPendingReply<uint> reply = *answered;
        answered->deleteLater();
        // The id is known only now, so the info is stored here; on an error the captured copies go
        // back to the caller.
        if (reply.isValid())
            m_infos.insert(reply.value(), info);
        else
            Q_EMIT undelivered(title, body, info);
    });
}

void Notifier::onActionInvoked(uint id, const QString &)
{
    // Ids not posted from here, such as those of other applications, find no entry and are
    // ignored.
    const auto found = m_infos.constFind(id);
    if (found != m_infos.cend())
        Q_EMIT clicked(*found);
}

void Notifier::onClosed(uint id, uint)
{
    m_infos.remove(id);
}

} // namespace Desktop
