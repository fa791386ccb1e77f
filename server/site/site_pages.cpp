/*
 * Answers the site's few browser pages as self-contained HTML. handle() expects a path that
 * isPage() accepts; it settles the method, has segmentsOf() split and decode the path, and picks a
 * builder by the first segment. The builders escape what they take from the address and wrap it
 * with page(), which adds the shared headers. Sign-up goes its own way: signUp() passes the form
 * to the auth service and builds its page when that future ends.
 */
#include "site_pages.h"

#include "auth/auth_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

#include <optional>

namespace Server {

namespace {

constexpr qint64 maxFormSize = 16 * 1024;
const QString noOutsideTools = QStringLiteral(
    "Outside tools can't be connected to the local server: it reaches no service beyond this computer.");

// Only \a title is escaped here. \a content goes in as markup, so a caller must escape whatever it
// didn't write itself, as paragraph() and linkParagraph() do.
HttpReply page(int status, const QString &title, const QString &content)
{
    HttpReply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    // One arg() call fills %1 and %2 in a single pass. With chained calls a project named `%2`
    // would have the content put into its title.
    reply.body = (QStringLiteral("<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
                                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                                 "<title>%1 · Vantoly</title><style>body{font:16px/1.5 system-ui,sans-serif;"
                                 "max-width:36rem;margin:3rem auto;padding:0 1rem}</style></head>\n<body>\n%2\n</body></html>\n")
                      .arg(title.toHtmlEscaped(), content))
                     .toUtf8();
    // `default-src 'none'` blocks scripts, images and other loads, and without `'unsafe-inline'`
    // the style block above would be ignored too. A page that gains a new kind of content needs a
    // directive for it here.
    reply.setHeader("Content-Security-Policy",
                    "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
    reply.setHeader("X-Content-Type-Options", "nosniff");
    reply.setHeader("Referrer-Policy", "no-referrer");
    reply.setHeader("Cache-Control", "no-store");
    return reply;
}

HttpReply notFound()
{
    return page(404, QStringLiteral("Not found"), QStringLiteral("<h1>Not found</h1>\n<p>There's nothing at this address.</p>"));
}

//! The decoded segments of \a rawPath (still percent-encoded, e.g. `ws/shop/docs/a%20b.md`), or
//! none when one is empty, `.` or `..`, not UTF-8, or holds a control character.
std::optional<QStringList> segmentsOf(const QString &rawPath)
{
    // `p/ws/shop/` splits into four parts, and the empty last one is dropped. Just one is:
    // `p/ws/shop//` keeps an empty part and is refused below.
    QStringList segments = rawPath.split(u'/');
    if (segments.size() > 1 && segments.last().isEmpty())
        segments.removeLast(); // a trailing slash
    QStringList decoded;
    for (const QString &segment : std::as_const(segments)) {
        // Decoding comes after the split, so an encoded slash stays inside its segment: `a%2Fb`
        // gives the one segment `a/b`, which appLink() encodes again.
        const QByteArray bytes = QByteArray::fromPercentEncoding(segment.toUtf8());
        const QString text = QString::fromUtf8(bytes);
        // Bytes that aren't UTF-8 decode to U+FFFD and don't encode back to themselves: `%FF` is
        // the byte FF but returns as EF BF BD. Testing the dot names after decoding catches
        // `%2E%2E` too.
        if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String("..") || text.toUtf8() != bytes
            || std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
            return std::nullopt;
        decoded.append(text);
    }
    return decoded;
}

//! `vantoly://<first>/<rest…>`, every segment percent-encoded.
QString appLink(const QStringList &segments)
{
    QStringList encoded;
    for (const QString &segment : segments)
        encoded.append(QString::fromLatin1(QUrl::toPercentEncoding(segment)));
    return QStringLiteral("vantoly://") + encoded.join(u'/');
}

QString paragraph(const QString &text)
{
    return QStringLiteral("<p>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QString linkParagraph(const QString &href, const QString &text)
{
    return QStringLiteral("<p><a href=\"%1\">%2</a></p>").arg(href.toHtmlEscaped(), text.toHtmlEscaped());
}

// A \a mode other than the two tested gets the sign-in page. The sign-up form's field names must
// stay the ones signUp() reads.
HttpReply loginPage(const QString &mode)
{
    if (mode == QLatin1String("forgot"))
        return page(200, QStringLiteral("Reset password"),
                    QStringLiteral("<h1>Reset password</h1>\n") + paragraph(QStringLiteral("Password reset isn't available on the local server.")));
    if (mode == QLatin1String("signup"))
        return page(200, QStringLiteral("Create an account"), QStringLiteral(R"(<h1>Create an account</h1>
<form method="post" action="/login/signup">
<p><label>Email<br><input type="email" name="email" required autocomplete="email"></label></p>
<p><label>Password<br><input type="password" name="password" required minlength="6" autocomplete="new-password"></label></p>
<p><button type="submit">Create account</button></p>
</form>)"));
    return page(200, QStringLiteral("Sign in"),
                QStringLiteral("<h1>Sign in</h1>\n") + paragraph(QStringLiteral("Sign in from the Vantoly app."))
                    + linkParagraph(QStringLiteral("/login?mode=signup"), QStringLiteral("Create an account")));
}

HttpReply projectPage(const QStringList &segments)
{
    if (segments.size() < 3)
        return notFound();
    return page(200, segments.at(2),
                QStringLiteral("<h1>") + segments.at(2).toHtmlEscaped() + QStringLiteral("</h1>\n")
                    + paragraph(segments.mid(1).join(QStringLiteral(" / ")))
                    + linkParagraph(appLink(segments), QStringLiteral("Open in Vantoly")) + u'\n'
                    + paragraph(QStringLiteral("Projects open in the Vantoly app; the local server has no web version.")));
}

// The token isn't checked here, only passed on in the app link, so an unknown one gets this page
// too.
HttpReply joinPage(const QStringList &segments)
{
    if (segments.size() != 2)
        return notFound();
    return page(200, QStringLiteral("Join a workspace"),
                QStringLiteral("<h1>Join a workspace</h1>\n") + paragraph(QStringLiteral("You've been invited to a workspace on Vantoly."))
                    + linkParagraph(appLink(segments), QStringLiteral("Open the invitation in Vantoly")));
}

HttpReply guidePage(const QStringList &segments)
{
    // One to 64 lower-case letters, digits and hyphens, with no hyphen first. `$` alone would
    // allow a final newline, but segmentsOf() has already refused control characters.
    static const QRegularExpression slug(QStringLiteral("^[a-z0-9][a-z0-9-]{0,63}$"));
    if (segments.size() != 2 || !slug.match(segments.at(1)).hasMatch())
        return notFound();
    if (segments.at(1) == QLatin1String("connectors"))
        return page(200, QStringLiteral("Connector guides"),
                    QStringLiteral("<h1>Connector guides</h1>\n") + paragraph(noOutsideTools));
    return page(200, QStringLiteral("How to connect"),
                QStringLiteral("<h1>How to connect</h1>\n") + paragraph(noOutsideTools)
                    + linkParagraph(QStringLiteral("/guides/connectors"), QStringLiteral("All connector guides")));
}

//! A seeded session's pull request: the local server opens none.
HttpReply pullRequestPage(const QStringList &segments)
{
    if (segments.size() != 3 || segments.at(1) != QLatin1String("pr"))
        return notFound();
    return page(200, QStringLiteral("Draft pull request"),
                QStringLiteral("<h1>Draft pull request</h1>\n")
                    + paragraph(QStringLiteral("This pull request is seed data: the local server has no code host and "
                                               "opens no pull requests.")));
}

//! The reason in an auth-service error body (`msg` or `message`).
QString reasonOf(const HttpError &error)
{
    // A body that isn't a JSON object reads as an empty one and ends in the general sentence.
    // `message` counts only when `msg` is missing or not a string; an empty `msg` doesn't fall
    // back to it.
    const QJsonObject body = QJsonDocument::fromJson(error.reply().body).object();
    const QString message = body.value("msg").toString(body.value("message").toString());
    return message.isEmpty() ? QStringLiteral("The account couldn't be created.") : message;
}

} // namespace

SitePages::SitePages(AuthService &auth)
    : m_auth(auth)
{
}

// The prefixes end in a slash, so `/join` is no page. `/p/` is one, but handle() answers it with
// 404 for want of segments.
bool SitePages::isPage(const QString &path)
{
    return path == QLatin1String("/app") || path == QLatin1String("/login") || path == QLatin1String("/login/signup")
        || path.startsWith(QLatin1String("/p/")) || path.startsWith(QLatin1String("/join/"))
        || path.startsWith(QLatin1String("/guides/")) || path.startsWith(QLatin1String("/dev/pr/"));
}

HttpResult SitePages::handle(const HttpRequest &request, const QString &path)
{
    // Must come before the GET and HEAD check, which would refuse the form's POST.
    if (path == QLatin1String("/login/signup")) {
        if (request.method != "POST") {
            HttpReply reply = page(405, QStringLiteral("Not allowed"), paragraph(QStringLiteral("Send the sign-up form instead.")));
            reply.setHeader("Allow", "POST");
            return reply;
        }
        return signUp(request);
    }
    if (request.method != "GET" && request.method != "HEAD") {
        HttpReply reply = page(405, QStringLiteral("Not allowed"), paragraph(QStringLiteral("This page can only be read.")));
        reply.setHeader("Allow", "GET, HEAD");
        return reply;
    }
    if (path == QLatin1String("/app"))
        return page(200, QStringLiteral("Vantoly"),
                    QStringLiteral("<h1>Vantoly</h1>\n")
                        + paragraph(QStringLiteral("Vantoly runs as a desktop app; the local server has no web version. "
                                                   "Open Vantoly on this computer to work on your projects.")));
    if (path == QLatin1String("/login"))
        return loginPage(request.queryValue(QStringLiteral("mode")));
    const std::optional<QStringList> segments = segmentsOf(path.mid(1));
    if (!segments)
        return notFound();
    const QString &first = segments->first();
    if (first == QLatin1String("p"))
        return projectPage(*segments);
    if (first == QLatin1String("join"))
        return joinPage(*segments);
    if (first == QLatin1String("dev"))
        return pullRequestPage(*segments);
    // Whatever is left counts as a guide: guidePage() doesn't look at the first segment and relies
    // on isPage() for it.
    return guidePage(*segments);
}

HttpResult SitePages::signUp(const HttpRequest &request)
{
    // Only this site's own form, reached on the loopback address: a page elsewhere must not
    // create accounts through the visitor's browser.
    const QByteArray host = request.header("host");
    const QByteArray origin = request.header("origin");
    // A port is required: `localhost:8080` matches, a bare `localhost` doesn't.
    const bool loopback = host.startsWith("127.0.0.1:") || host.startsWith("localhost:") || host.startsWith("[::1]:");
    if (!loopback || (!origin.isEmpty() && origin != "http://" + host))
        return page(403, QStringLiteral("Not allowed"), paragraph(QStringLiteral("Create your account on the local server's own page.")));
    if (request.body.size() > maxFormSize)
        return page(413, QStringLiteral("Too large"), paragraph(QStringLiteral("The form was too large.")));
    if (!request.header("content-type").startsWith("application/x-www-form-urlencoded"))
        return page(415, QStringLiteral("Not a form"), paragraph(QStringLiteral("Send the sign-up form instead.")));
    QString email, password;
    // A repeated field keeps its last value; a missing one stays empty and is passed on as such.
    for (const auto &[name, value] : parseQuery(request.body)) {
        if (name == QLatin1String("email"))
            email = value;
        else if (name == QLatin1String("password"))
            password = value;
    }
    // Serves both ways signUpUser() can fail: by throwing before it returns a future, and through
    // that future. The error's own status code is kept.
    const auto failed = [](const HttpError &error) {
        return page(error.reply().status, QStringLiteral("Couldn't create the account"),
                    QStringLiteral("<h1>Couldn't create the account</h1>\n") + paragraph(reasonOf(error))
                        + linkParagraph(QStringLiteral("/login?mode=signup"), QStringLiteral("Try again")));
    };
    try {
        // The continuation may run after signUp() has returned, so it holds its own copy of the
        // address. onFailed() takes HttpError only; another exception stays in the future.
        return m_auth.signUpUser(request, email, password)
            .then([email](const QString &) {
                return page(201, QStringLiteral("Account created"),
                            QStringLiteral("<h1>Your account is ready</h1>\n")
                                + paragraph(QStringLiteral("Sign in as %1 in the Vantoly app.").arg(email.trimmed().toLower())));
            })
            .onFailed(failed);
    } catch (const HttpError &error) {
        return failed(error);
    }
}

} // namespace Server
