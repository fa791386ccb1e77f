/*
 * Turns a connection's status, errors and sync times into the texts of its row. state() is the
 * entry point: it handles app connections, pending sign-ins and failures itself and passes other
 * connected tools to syncState(). Both return at the first case that fits, so the order of the
 * checks decides which message wins. The current time is passed in, so a result depends on the
 * arguments and the translations alone.
 */
#include "views/connectors/connector_state.h"

#include "core/rows/account_rows.h"
#include "core/text/date_ago.h"
#include "core/text/when.h"

#include <QUrl>

using Color::Token;

StateLine ConnectorTexts::syncState(const Connector &c, const QDateTime &now)
{
    StateLine line;
    // With 12 tools of which 3 can write, the tip reads "12 tools, 3 can change things"; without
    // any, the second part is left out.
    const int writes = c.writeTools();
    line.toolTip = tr("%1 tools").arg(c.tools.size());
    if (writes > 0)
        line.toolTip += tr(", %1 can change things").arg(writes);
    const auto checked = [&](const QString &text) {
        line.text = text;
        line.symbol = QStringLiteral("checkmark");
        line.iconColor = Token::stGreen;
        return line;
    };
    // Comes before the status checks, so a connection without a sync time reads "Connected" even
    // while its first sync is queued or has failed.
    if (!c.syncedAt)
        return checked(tr("Connected"));
    if (!c.syncEnabled)
        return checked(tr("Connected") + tr(", not syncing"));
    if (c.syncStatus == QLatin1String("syncing") || c.syncStatus == QLatin1String("queued")) {
        line.text = tr("Syncing\u2026");
        line.spinner = true;
        return line;
    }
    if (c.syncStatus == QLatin1String("error")) {
        line.text = c.syncError.value_or(tr("The last sync didn't finish"));
        line.symbol = QStringLiteral("exclamationmark.triangle");
        line.titleColor = Token::stRed;
        return line;
    }
    // A timestamp that can't be read tells no age; past a week the age is a date.
    const QDateTime synced = When::parse(*c.syncedAt);
    if (synced == When::distantPast())
        return checked(tr("In sync"));
    const qint64 elapsed = synced.msecsTo(now);
    const QString age = Date::ago(synced, now);
    // A sync time ahead of the local clock gives a negative span, which also lands here and reads
    // "just now".
    if (elapsed < 60'000)
        return checked(tr("In sync · just now"));
    // Seven days are 604,800,000 ms. From there on the age is a date, so the text drops "ago".
    if (elapsed >= 7 * 24 * 3600'000LL)
        return checked(tr("In sync · %1").arg(age));
    return checked(tr("In sync · %1 ago").arg(age));
}

StateLine ConnectorTexts::state(const Connector &c, const QDateTime &now)
{
    StateLine line;
    const QString warning = QStringLiteral("exclamationmark.triangle");
    if (c.status == QLatin1String("connected")) {
        if (c.auth != QLatin1String("app"))
            return syncState(c, now);
        // The app is connected but reported an error: the row turns amber rather than red, and the
        // error itself goes into the tool tip.
        if (c.error) {
            line.text = tr("Read-only, not following changes yet");
            line.symbol = warning;
            line.titleColor = Token::stAmber;
            line.toolTip = *c.error;
            return line;
        }
        line.text = c.provider == QLatin1String("gitlab") ? tr("Following pushes and merge requests")
                                                          : tr("Following pushes and pull requests");
        // The first key present wins, so with both "account" and "path" set, only the account is
        // named.
        for (const char *key : {"account", "project", "path"}) {
            const auto place = c.settings.constFind(QLatin1String(key));
            if (place != c.settings.cend()) {
                line.text += tr(" in %1").arg(*place);
                break;
            }
        }
        line.symbol = QStringLiteral("checkmark");
        line.iconColor = Token::stGreen;
        return line;
    }
    if (c.status == QLatin1String("pending")) {
        line.text = c.settings.value(QStringLiteral("awaiting")) == QLatin1String("approval")
            ? tr("Waiting for a GitHub org owner to approve")
            : tr("Waiting for sign-in");
        line.titleColor = Token::muted;
        return line;
    }
    // Any status other than "connected" and "pending" ends up here as a failure.
    line.text = c.error.value_or(tr("Not working"));
    line.symbol = warning;
    line.titleColor = Token::stRed;
    return line;
}

QString ConnectorTexts::subtitle(const Connector &c, const QHash<QString, Person> &people)
{
    QString maker;
    // A provider that isn't in the catalogue, such as a custom server, is named by its host. An
    // address without a host is shown as it was stored.
    if (const ConnectorProvider *provider = ConnectorProvider::of(c.provider)) {
        maker = provider->by;
    } else {
        const QUrl url(c.serverUrl);
        maker = url.isValid() && !url.host().isEmpty() ? url.host(QUrl::FullyEncoded) : c.serverUrl;
    }
    QString text = QStringLiteral(" · ") + maker;
    // No creator and an unknown creator both give cend(), so one test covers the two.
    const auto creator = c.createdBy ? people.constFind(*c.createdBy) : people.cend();
    if (creator != people.cend() && !creator->first().isEmpty())
        text += c.status == QLatin1String("connected") ? tr(" · connected by %1").arg(creator->first())
                                                       : tr(" · added by %1").arg(creator->first());
    return text;
}
