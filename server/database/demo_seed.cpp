/*
 * Fills an empty local server with demonstration data: accounts, workspaces, projects, documents,
 * stories, chats, uploads and connections. run() creates the users first, then writes the rest
 * inside one Transaction, through LocalServer for workspaces and projects, StorageService for
 * binary content and Seeder or plain SQL for rows. The user ids and full names gathered at the
 * start, keyed by role, tie the later rows to their people. Dates are counted from the current
 * day, so the data looks equally fresh whenever it is seeded. The PNG helpers draw the few
 * pictures in memory, and Wording swaps in long or awkward texts without changing the structure.
 */
#include "demo_seed.h"

#include "coding/code_seed.h"
#include "database.h"
#include "rest/json_text.h"
#include "local_server.h"
#include "rest/rpc_functions.h"
#include "storage/storage_service.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtEndian>

#include <functional>
#include <tuple>

namespace Server::DemoSeed {

namespace {

// One team member. The role is the key under which run() keeps the user id and full name, and the
// first name in lower case becomes the e-mail address, so both have to stay unique across the
// list.
struct Person {
    QString role, first, last, title, tint;
};

// The list is a function-local static, built on the first call, so the returned reference stays
// valid and loops in run() may keep references into it. The roles are looked up again by literal
// text such as "tech-lead"; renaming one here means changing those lookups too.
const QList<Person> &people()
{
    static const QList<Person> list{
        {"po", "Maya", "Lindqvist", "Product owner", "st-blue"},
        {"pm", "Omar", "Haddad", "Project manager", "st-green"},
        {"ba", "Ines", "Duarte", "Business analyst", "st-orange"},
        {"designer", "Theo", "Brandt", "Product designer", "st-pink"},
        {"tech-lead", "Priya", "Raman", "Tech lead", "st-purple"},
        {"developer", "Jonas", "Weber", "Developer", "st-teal"},
        {"qa", "Lena", "Novak", "QA engineer", "st-red"},
        {"devops", "Sam", "Okafor", "DevOps engineer", "st-yellow"},
        {"stakeholder", "Clara", "Moreau", "Head of sales", "st-gray"},
    };
    return list;
}

// Bitwise CRC-32 in the reflected form PNG asks for: the register starts with all bits set, each
// byte enters at the low end, and the result is inverted. For the nine bytes "123456789" it gives
// 0xcbf43926, a handy check after a change. No lookup table is kept, as the pictures are small.
quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : data) {
        // The cast to quint8 matters where char is signed: a byte such as 0xff would otherwise
        // widen to 0xffffffff and disturb the upper 24 bits of the register.
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

// PNG stores its integers with the most significant byte first, whatever the host uses. A value of
// 64 becomes the bytes 00 00 00 40.
QByteArray bigEndian(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// Lays out one PNG chunk: length, four-letter type, data, checksum. The length counts the data
// alone, while the checksum covers type and data, which is why the two are joined first. An empty
// IEND chunk therefore takes 12 bytes with a length of 0. The type must have at least four
// characters, since exactly four are read.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    const QByteArray typed = QByteArray(type, 4) + data;
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32(typed));
}

//! A square PNG of one colour, \a side pixels wide.
// A square RGB picture whose pixels come from colour(x, y).
QByteArray png(int side, const std::function<quint32(int, int)> &colour)
{
    // The explicit length of 5 is needed because the literal contains zero bytes, at which a plain
    // C string would end. With four bytes each for width and height, the header comes to the 13
    // bytes that IHDR requires.
    const QByteArray header = bigEndian(quint32(side)) + bigEndian(quint32(side)) + QByteArray("\x08\x02\x00\x00\x00", 5);
    QByteArray pixels;
    // Each row takes one filter byte and three bytes per pixel, so a side of 64 needs 64 * (1 +
    // 192) = 12352 bytes before compression.
    pixels.reserve(side * (1 + 3 * side));
    for (int y = 0; y < side; ++y) {
        pixels.append('\0'); // filter: none
        for (int x = 0; x < side; ++x) {
            const quint32 rgb = colour(x, y);
            // Splits 0xRRGGBB into red, green and blue, each cast keeping the low eight bits. The
            // array has no terminator and a channel may be zero, so it is appended with its
            // length.
            const char pixel[3] = {char(rgb >> 16), char(rgb >> 8), char(rgb)};
            pixels.append(pixel, 3);
        }
    }
    // qCompress puts the length in front of a zlib stream; PNG wants the stream alone.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", qCompress(pixels).mid(4))
        + pngChunk("IEND", {});
}

// The callback ignores its coordinates, so png() asks for the same 0xRRGGBB value at each pixel.
QByteArray solidPng(int side, quint32 rgb)
{
    return png(side, [rgb](int, int) { return rgb; });
}

// The designer's sketch of the price tiers: three outlined cards of rising height on paper.
QByteArray tierSketchPng()
{
    // The cards start at x = 7, 36 and 65, each 22 pixels wide, and the last ends before x = 87,
    // inside the 96 pixel side. They share the floor at y = 80, so the heights put their tops at
    // 50, 38 and 24. A wider card or gap has to keep the third one within the side.
    constexpr int side = 96, width = 22, gap = 7, floor = 80;
    constexpr int heights[3] = {30, 42, 56};
    constexpr quint32 paper = 0xf4f4f5, ink = 0x52525b, fills[3] = {0xe4e4e7, 0xd9f99d, 0xfde68a};
    return png(side, [&](int x, int y) {
        for (int i = 0; i < 3; ++i) {
            const int left = gap + i * (width + gap), top = floor - heights[i];
            // The ranges include left and top but exclude left + width and floor. That is why the
            // right and bottom edges below are tested one pixel further in, which keeps the
            // outline inside the card.
            if (x < left || x >= left + width || y < top || y >= floor)
                continue;
            const bool edge = x == left || x == left + width - 1 || y == top || y == floor - 1;
            return edge ? ink : fills[i];
        }
        return paper;
    });
}

// JSON columns are stored as text, so objects and arrays pass through here before they are bound
// to a statement.
QString text(const QJsonValue &value)
{
    return JsonText::compact(value);
}

// An ISO date such as 2000-01-31, counted from today in local time. Negative offsets lie in the
// past: day(-30) is thirty days ago.
QString day(int offset)
{
    return QDate::currentDate().addDays(offset).toString(Qt::ISODate);
}

// Takes minutes and returns milliseconds since 1970. Timestamp columns hold microseconds, so a
// caller that writes one directly multiplies the result by 1000, while record() does that itself.
qint64 msAgo(qint64 minutes)
{
    return QDateTime::currentMSecsSinceEpoch() - minutes * 60'000;
}

//! The texts that differ between the demo and its texts at their limits.
struct Wording {
    QString workspace = QStringLiteral("Vantoly Demo");
    QString project = QStringLiteral("Vantoly Shop");
    QString description = QStringLiteral("The demo storefront.");
    QString research = QStringLiteral("research");
    QString sprint = QStringLiteral("Sprint %1");
    QString sprintGoal = QStringLiteral("Checkout discounts");
    QString releaseNote = QStringLiteral("First storefront");
    QString prdDraftNote = QStringLiteral("Adds gift cards");
    QString badgeTitle = QStringLiteral("Discount badge");
    QString blockedNote = QStringLiteral("Waiting for the payment provider.");
    QString risk = QStringLiteral("Payment provider late");
    QString question = QStringLiteral("Do discounts stack?");
    QString comment = QStringLiteral("Looks good, one question.");
    QString checklist = QStringLiteral("Release step %1");
    // Holds only the exceptions: run() looks a role up with the name from people() as the
    // fallback, so a missing role keeps its usual name.
    QHash<QString, QString> last;  // role → last name, where it differs
    QHash<QString, QString> title; // role → job title, where it differs
};

// Returns the defaults untouched for Texts::demo. Otherwise each field gets a text that strains a
// display: markup characters, emoji, right-to-left script, long sentences or long words without a
// space to break at. A field added to Wording needs a second value here to be covered by that
// variant.
Wording wording(Texts texts)
{
    Wording w;
    if (texts == Texts::demo)
        return w;
    // The %1 is meant to survive as literal text: the fields built from this string are stored
    // without any placeholder being filled in, so it shows whether a reader of the data treats it
    // as a format.
    const QString markup = QStringLiteral("R&D <b>Lab</b> %1");
    // 60 characters, no space.
    w.workspace = markup;
    w.project = QStringLiteral("VantolyShopWithAProjectNameThatRunsOnAndOnWithoutOneSpace-60");
    w.research = QStringLiteral("research-interviews-and-field-notes-from-every-shop-owner-60");
    w.description = QStringLiteral("The demo storefront, described at length: ") + markup
        + QStringLiteral(" keeps its markup as text, and the rest of this sentence runs on to its limit.");
    w.sprint = QStringLiteral("<b>Bold</b> & sprint %1");
    w.sprintGoal = QStringLiteral("Checkout discounts for every tier, shown before the cart and never after, with the rounding "
                                  "rule agreed by finance 🧾");
    w.releaseNote = QStringLiteral("First storefront, released after a long review with every shop owner who answered the survey "
                                   "in the spring and the autumn");
    w.prdDraftNote = QStringLiteral("Adds gift cards, their balance on the receipt, refunds to the card, and the wording the "
                                    "support team asked for");
    w.badgeTitle = QStringLiteral("Discount badge on every product card, the cart, the checkout summary and the order e-mail, "
                                  "in every tier colour and both themes");
    w.blockedNote = QStringLiteral("Waiting for the payment provider to confirm the discount API, the refund rules and the test "
                                   "account; they promised an answer next week.");
    w.risk = QStringLiteral("Payment provider late: <b>no</b> sandbox & no contract signed, so %1 of the checkout can't be tested "
                            "before the release");
    w.question = QStringLiteral("Do discounts stack when a shopper has a tier, a coupon <i>and</i> a gift card & pays in two "
                                "currencies, or does only one apply?");
    w.comment = QStringLiteral("Looks good: one question about ") + markup + QStringLiteral(" 👍");
    // Only %1 is replaced when the checklist is written, so item 3 reads "Release step 3 (check
    // <b>R&D</b> %2)", with the second marker left in place.
    w.checklist = QStringLiteral("Release step %1 (check <b>R&D</b> %2)");
    w.last = {{"po", QStringLiteral("Lindqvist 🌷")},
              {"pm", QStringLiteral("حداد")},
              {"designer", QStringLiteral("Brandt-Oppenheimer-Featherstonehaugh-Wolfeschlegelsteinhause")}};
    w.title = {{"pm", QStringLiteral("مدير المشروع")},
               {"designer", QStringLiteral("Principal-product-designer-for-checkout-and-every-storefront")}};
    return w;
}

// Short forms for the three kinds of row that run() writes most. They open no transaction of their
// own and rely on the one in run(). A DbError from insertRow() is not caught here, so it ends the
// seeding and the transaction rolls back.
class Seeder
{
public:
    explicit Seeder(LocalServer &server)
        : m_server(server)
        , m_db(server.database())
    {
    }

    // Empty text stands for "not set": an empty parent, kind or docRole and an empty story are
    // written as null. An empty parent thus puts the file at the top level. Content is not stored
    // here; it follows through version() or an update of the body column.
    void file(const QString &project, const QString &id, const QString &parent, const QString &name, const QString &type,
              const QString &kind = {}, const QString &docRole = {}, const QJsonObject &story = {})
    {
        m_db.insertRow(Schema::known("files"), {{"project_id", project}, {"id", id}, {"parent_id", parent.isEmpty() ? QVariant() : parent},
                                        {"name", name}, {"type", type}, {"kind", kind.isEmpty() ? QVariant() : kind},
                                        {"doc_role", docRole.isEmpty() ? QVariant() : docRole},
                                        {"story", story.isEmpty() ? QVariant() : text(story)}});
    }

    // The date is given as a positive number of days ago and negated for day(), so 40 means forty
    // days back. Without builtFrom an empty array is passed on, not a null.
    void version(const QString &project, const QString &file, int v, const QString &status, const QString &content,
                 const QString &author, const QString &note, int daysAgo, const QJsonArray &builtFrom = {})
    {
        m_db.insertRow(Schema::known("file_versions"), {{"project_id", project}, {"file_id", file}, {"v", v}, {"status", status},
                                                {"content", content}, {"note", note}, {"author", author}, {"date", day(-daysAgo)},
                                                {"built_from", text(builtFrom)}});
    }

    // Takes the time in milliseconds and stores microseconds, hence the factor of 1000; a value
    // already in microseconds would land far in the future. Callers without a meaningful time pass
    // 0, which is stored as the start of 1970. The id inside data is written separately by the
    // caller and isn't checked against the id column.
    void record(const QString &project, const QString &collection, const QString &id, const QJsonObject &data, qint64 atMs,
                const QString &writer)
    {
        m_db.insertRow(Schema::known("project_records"), {{"project_id", project}, {"collection", collection}, {"id", id},
                                                  {"data", text(data)}, {"at", atMs * 1000}, {"written_by", writer}});
    }

    LocalServer &m_server;
    Database &m_db;
};

// Builds the JSON for the project's facts column. It repeats ids, keys and people's names as
// literal text, so a change to a story id such as vd31 or a file id such as fig-tier has to be
// made here and in run().
QJsonObject facts(const Wording &w)
{
    QJsonArray sprints;
    // Committed, completed and carried points of the three closed sprints. In each row the last
    // two add up to the first, for example 18 + 3 = 21.
    const int figures[3][3] = {{21, 18, 3}, {24, 22, 2}, {26, 25, 1}};
    for (int n = 1; n <= 5; ++n) {
        // Sprints are 14 days long and follow each other without a gap, with sprint 4 placed
        // around today: it runs from day -5 to day 8, sprint 3 from -19 to -6 and sprint 5 from 9
        // to 22. The same -5 and 8 appear again in the "sprint" object and must move together with
        // this formula.
        const int start = (n - 4) * 14 - 5;
        QJsonObject sprint{{"number", n}, {"name", QString(w.sprint).replace(QLatin1String("%1"), QString::number(n))}, {"start", day(start)}, {"end", day(start + 13)},
                           {"state", n < 4 ? "closed" : n == 4 ? "active" : "planned"}, {"goal", n == 4 ? w.sprintGoal : "Storefront"}};
        // Only closed sprints carry figures. The bound also keeps the index inside the three rows
        // of the table.
        if (n < 4) {
            sprint.insert("committed", figures[n - 1][0]);
            sprint.insert("completed", figures[n - 1][1]);
            sprint.insert("carried", figures[n - 1][2]);
        }
        sprints.append(sprint);
    }
    // Ten day labels starting at the active sprint's first day. The entry at index 5 has an offset
    // of 0, which is why "today" is 5 below and "doneBefore" has five values, one for each earlier
    // day.
    QJsonArray days;
    for (int i = 0; i < 10; ++i)
        days.append(QDate::currentDate().addDays(i - 5).toString(QStringLiteral("MMM d")));
    // Several dates are repeated on purpose: release 1.1 is 21 days away in the releases, the next
    // milestone and the milestones, and its label says "in 3 weeks". The sprint review falls on
    // day 8, the last day of the active sprint.
    return {
        {"sprints", sprints},
        {"sprint", QJsonObject{{"number", 4}, {"name", QString(w.sprint).replace(QLatin1String("%1"), QStringLiteral("4"))}, {"days", days}, {"today", 5},
                               {"doneBefore", QJsonArray{0.05, 0.15, 0.3, 0.4, 0.52}}, {"start", day(-5)}, {"end", day(8)}}},
        {"releases", QJsonArray{QJsonObject{{"name", "1.0"}, {"date", day(-30)}, {"state", "released"}, {"note", w.releaseNote}},
                                QJsonObject{{"name", "1.1"}, {"date", day(21)}, {"state", "planned"}},
                                QJsonObject{{"name", "2.0"}, {"date", day(80)}, {"state", "planned"}}}},
        {"nextMilestone", QJsonObject{{"title", "Release 1.1"}, {"date", day(21)}, {"label", "in 3 weeks"}}},
        {"milestones", QJsonArray{QJsonObject{{"date", day(-30)}, {"title", "1.0 released"}, {"state", "done"}},
                                  QJsonObject{{"date", day(8)}, {"title", "Sprint 4 review"}, {"state", "current"}},
                                  QJsonObject{{"date", day(21)}, {"title", "1.1 release"}, {"state", "next"}}}},
        {"questions", QJsonArray{QJsonObject{{"id", "q1"}, {"text", w.question}, {"from", "Ines Duarte"}, {"ask", "Maya Lindqvist"}, {"status", "open"}, {"fileId", "vd31"}, {"blocks", "vd31"}},
                                 QJsonObject{{"id", "q2"}, {"text", "Which payment provider first?"}, {"from", "Priya Raman"}, {"ask", "Maya Lindqvist"}, {"status", "open"}, {"fileId", "arch"}},
                                 QJsonObject{{"id", "q3"}, {"text", "Guest checkout?"}, {"from", "Theo Brandt"}, {"ask", "Maya Lindqvist"}, {"status", "answered"}, {"answer", "Yes, in 1.1."}}}},
        {"designNeeds", QJsonArray{QJsonObject{{"storyId", "vd31"}, {"key", "VD-31"}, {"need", "Discount badge"}, {"state", "review"}},
                                   QJsonObject{{"storyId", "vd33"}, {"key", "VD-33"}, {"need", "Tier editor"}, {"state", "done"}, {"frame", "fig-tier"}},
                                   QJsonObject{{"storyId", "vd34"}, {"key", "VD-34"}, {"need", "Empty cart"}, {"state", "done"}, {"frame", "fig-tier"}},
                                   QJsonObject{{"storyId", "vd41"}, {"key", "VD-41"}, {"need", "Gift cards"}, {"state", "open"}}}},
        {"environments", QJsonArray{QJsonObject{{"name", "Staging"}, {"detail", "build 412"}, {"when", "2h ago"}, {"state", "healthy"}},
                                    QJsonObject{{"name", "Production"}, {"detail", "build 398"}, {"when", "3d ago"}, {"state", "degraded"}}}},
        {"crMeta", QJsonObject{{"cr14", QJsonObject{{"impact", "2 stories, 1 epic"}, {"from", "Clara Moreau"}}}}},
        {"trace", QJsonObject{{"FR1", QJsonArray{"vd29", "vd30"}}, {"FR2", QJsonArray{"vd31"}}, {"FR3", QJsonArray{"vd41"}}}},
    };
}

} // namespace

// Returns the e-mail address and password of each account it made, or an empty list when the
// database already has users, so calling it again adds nothing. It has to run on the database's
// thread, because statements elsewhere throw DbError.
QList<std::pair<QString, QString>> run(LocalServer &server, Texts texts)
{
    const Wording w = wording(texts);
    Database &db = server.database();
    if (db.scalar(QStringLiteral("SELECT count(*) FROM auth_users")).toInt() > 0)
        return {};
    Seeder s(server);
    QList<std::pair<QString, QString>> accounts;
    // Both maps are read with operator[], which yields an empty string for an unknown role instead
    // of failing. A misspelt role further down would therefore write an empty id or name, or break
    // a constraint, far from its cause.
    QHash<QString, QString> ids;   // role → user id
    QHash<QString, QString> names; // role → full name
    const QString domain = QStringLiteral("vantoly-demo.test");
    for (const Person &p : people()) {
        const QString email = p.first.toLower() + u'@' + domain;
        // Each run draws new passwords. The plain text is kept in accounts because the caller and
        // the password file at the end need it.
        const QString password = RpcFunctions::randomToken().left(16);
        const QString last = w.last.value(p.role, p.last);
        const QString name = p.first + u' ' + last;
        // The initials come from the last name after any override, so they match the displayed
        // name: Maya Lindqvist gives "ML".
        ids[p.role] = server.createUser(email, password, {name, p.first, p.first.left(1) + last.left(1), p.tint,
                                                          w.title.value(p.role, p.title)});
        names[p.role] = name;
        accounts.append({email, password});
    }
    // The guest gets an account but joins no workspace or project here. An invitation to the
    // second workspace is all that links to this address, which leaves an open invite to try out.
    const QString guestPassword = RpcFunctions::randomToken().left(16);
    const QString guestEmail = QStringLiteral("nora@") + domain;
    const QString guest = server.createUser(guestEmail, guestPassword, {"Nora Quinn", "Nora", "NQ", "st-blue", "Consultant"});
    accounts.append({guestEmail, guestPassword});

    // From here on the rows belong to one transaction. If anything below throws, the destructor
    // rolls it back, since commit() has not run.
    Transaction transaction(db);
    QList<std::pair<QString, QString>> membersA;
    for (const Person &p : people())
        membersA.append({ids[p.role], p.role == QLatin1String("po") || p.role == QLatin1String("pm") ? "admin" : "member"});
    const QString wsA = server.createWorkspace(w.workspace, membersA, QStringLiteral("team"));
    db.exec(QStringLiteral("UPDATE workspaces SET allowed_domain = ? WHERE id = ?"), {domain, wsA});
    const QString wsB = server.createWorkspace(QStringLiteral("Side Studio"), {{ids["po"], "admin"}, {ids["designer"], "member"}});
    db.insertRow(*Schema::instance().table("workspace_invites"),
                 {{"workspace_id", wsB}, {"email", guestEmail}, {"token", RpcFunctions::randomToken()},
                  {"expires_at", RpcFunctions::expiryOfNew()}, {"invited_by", ids["po"]}});
    Q_UNUSED(guest)

    const QString vd = server.createProject(wsA, w.project, QStringLiteral("VD"));
    db.exec(QStringLiteral("UPDATE projects SET description = ?, facts = ?, state = ? WHERE id = ?"),
            {w.description, text(facts(w)), QStringLiteral(R"({"crState":"pending"})"), vd});
    for (const Person &p : people())
        server.addProjectMember(vd, ids[p.role], {p.role}, p.role == QLatin1String("po"));

    // Documents.
    const QString po = names["po"], tl = names["tech-lead"], ux = names["designer"];
    // Pairs of id and display name. Files name their parent by id, so the research folder can take
    // a very long name without affecting its contents. "planning" comes before "stories" and
    // "sprints", which lie inside it, so that a parent is written before its children.
    const QList<std::pair<QString, QString>> folders{{"docs", "docs"},         {"planning", "planning"}, {"stories", "stories"},
                                                     {"f-design", "design"},   {"research", w.research}, {"sprints", "sprints"},
                                                     {"data", "data"}};
    for (const auto &folder : folders)
        s.file(vd, folder.first, folder.first == QLatin1String("stories") || folder.first == QLatin1String("sprints") ? "planning" : "", folder.second, "folder");
    s.file(vd, "brief", "docs", "brief.md", "file", "markdown", "brief");
    s.version(vd, "brief", 1, "approved", "# Brief\n\nA storefront with tiered discounts.\n", po, "First brief", 40);
    s.file(vd, "prd", "docs", "prd.md", "file", "markdown", "prd");
    s.version(vd, "prd", 1, "approved", "# PRD\n\n- **FR1** Browse products\n- **FR2** Tiered discounts\n", po, "Approved", 35);
    // The draft adds FR3 on top of the approved version, giving a document with an approved text
    // and a newer one waiting. The chat cards further down refer to this version 2, so its number
    // and state have to agree with them.
    s.version(vd, "prd", 2, "draft", "# PRD\n\n- **FR1** Browse products\n- **FR2** Tiered discounts\n- **FR3** Gift cards\n", po, w.prdDraftNote, 2);
    s.file(vd, "ux", "docs", "ux.md", "file", "markdown", "ux");
    s.version(vd, "ux", 1, "approved", "# UX\n\n## Catalogue\n\n## Cart\n", ux, "Approved", 30);
    s.version(vd, "ux", 2, "draft", "# UX\n\n## Catalogue\n\n## Cart\n\n## Tier editor\n", ux, "Tier editor", 1);
    s.file(vd, "arch", "docs", "architecture.md", "file", "markdown", "architecture");
    // Architecture: decision records as "- ADR-n: …" lines; the v2 draft adds a section and a bullet.
    const QString archStack = QStringLiteral("# Architecture\n\n## 1. Stack\n\n- Qt storefront client, Postgres for orders\n");
    const QString archRest = QStringLiteral("\n## 3. Storefront\n\n- Catalogue pages rendered on the server\n\n"
                                            "## Decisions\n\n- ADR-1: Postgres for orders\n- ADR-2: Discounts computed on the server\n");
    s.version(vd, "arch", 1, "approved", archStack + archRest, tl, "Approved", 28);
    s.version(vd, "arch", 2, "draft",
              archStack + QStringLiteral("\n## 2. Discount logic\n\n- Tier rules evaluated in one pricing service\n") + archRest, tl,
              "Discount logic", 1);
    s.file(vd, "epics", "docs", "epics.md", "file", "markdown", "epics");
    s.version(vd, "epics", 1, "approved", "# Epics\n\n- Catalogue\n- Checkout\n- Discounts\n- Accounts\n", po, "Approved", 25);
    s.file(vd, "readiness", "docs", "readiness.md", "file", "markdown", "readiness");
    s.version(vd, "readiness", 1, "draft", "# Readiness\n\nOpen: payment provider.\n", tl, "First pass", 3);
    s.file(vd, "decisions", "docs", "decisions.md", "file", "markdown", "decisions");
    s.version(vd, "decisions", 1, "approved", "# Decisions\n\n- **ADR-1** · Postgres for orders\n- **ADR-2** · Server-side discounts\n", tl, "ADRs", 20);
    s.file(vd, "interviews", "research", "interviews.md", "file", "markdown", "research");
    s.version(vd, "interviews", 1, "approved", "# Interviews\n\nFive shop owners.\n", names["ba"], "Notes", 45);
    s.file(vd, "cr14", "docs", "CR-14.md", "file", "markdown", "change");
    s.version(vd, "cr14", 1, "draft", "# CR-14 · Gift cards · Clara Moreau\n\nSell gift cards in 1.1.\n", names["stakeholder"], "Requested", 2);
    s.file(vd, "cr12", "docs", "CR-12.md", "file", "markdown", "change");
    s.version(vd, "cr12", 1, "approved", "# CR-12 · Free shipping · Clara Moreau\n", names["stakeholder"], "Done", 50);
    s.file(vd, "board", "sprints", "Sprint board.board", "file", "board");
    s.file(vd, "style", "docs", "style-guide.md", "file", "markdown", "doc");
    // A raw string, so quotes and backticks need no escapes, but each space counts: the lines
    // start at the margin because indentation has meaning in Markdown, as in the block indented by
    // four spaces. A closing parenthesis followed directly by a double quote would end the literal
    // early. Between them the sections cover headings of each level, lists, tasks, quotes, code, a
    // table, raw markup and links.
    s.version(vd, "style", 1, "approved", QStringLiteral(R"(# Style guide

How the storefront writes and looks. Text can be *soft*, **strong**, ~~gone~~, `code`, a [link](https://example.com)
and a bare address: https://example.com/docs. Images show their text: ![the tier badge](badge.png).

## Lists

- Short sentences
- One idea per line
  - nested under it

3. Third step first
4. Then the fourth

- [x] Badge colours agreed
- [ ] Copy for gold tier

### Quotes and code

> Discounts are shown before the cart, never after.

```swift
let price = base * (1 - tier.discount)
```

    indented code stays as written

---

#### Tiers

| Tier | Discount | Note |
|:-----|---------:|:----:|
| Silver | 5 % | the default |
| Gold | 10 % | after 12 orders |

##### Markup

<div class="note">Raw markup shows as text.</div>

###### The design

https://www.figma.com/design/tier-editor
)"), ux, "Approved", 15);
    // These files get no version. The body of landing and prices is set near the end of this
    // function, where their ids are listed again.
    s.file(vd, "landing", "f-design", "landing.html", "file", "text");
    s.file(vd, "fig-tier", "f-design", "tier-editor.fig", "file", "figma");
    s.file(vd, "prices", "data", "prices.csv", "file", "csv");

    // Stories vd29–vd40 over every status.
    const QStringList statuses{"done", "done", "ready", "in_progress", "blocked", "done", "in_review", "ready", "in_progress", "ready", "ready", "in_review"};
    const QStringList owners{"developer", "developer", "developer", "developer", "tech-lead", "designer", "qa", "developer", "devops", "ba", "stakeholder", "developer"};
    for (int n = 29; n <= 40; ++n) {
        const int i = n - 29;
        const QString id = QStringLiteral("vd%1").arg(n);
        const QString key = QStringLiteral("VD-%1").arg(n);
        const QString title = QStringList{"Product list", "Product page", w.badgeTitle, "Cart totals", "Tier editor", "Empty cart",
                                          "Checkout form", "Order e-mail", "Deploy pipeline", "Search", "Sales report", "Import from tracker"}[i];
        // Points run from 1 to 5 and start over, except for index 10 (vd39), which has 0. Sprint 4
        // holds vd29 to vd37, sprint 5 holds vd38, and the last two get 0. The epic changes at
        // vd33 and vd37, and the release changes at vd37 too, so the stories of Discounts are the
        // ones in 2.0, as the epic files say.
        QJsonObject story{{"key", key}, {"status", statuses[i]}, {"owner", ids[owners[i]]}, {"points", i == 10 ? 0 : 1 + i % 5},
                          {"sprint", i < 9 ? 4 : i == 9 ? 5 : 0}, {"epic", i < 4 ? "Catalogue" : i < 8 ? "Checkout" : "Discounts"},
                          {"release", i < 8 ? "1.1" : "2.0"}};
        if (n == 33)
            story.insert("note", w.blockedNote);
        if (n == 32)
            story.insert("note", "Changed the rounding rule.");
        // The file name is made from key and title, with spaces turned into hyphens: vd29 becomes
        // "VD-29-product-list.story". Other punctuation in the title is kept.
        s.file(vd, id, "stories", key + u'-' + title.toLower().replace(u' ', u'-') + QStringLiteral(".story"), "file", "markdown", "story", story);
        // Criteria as the "- " bullets that count: none for the three with canned ones and
        // for vd36 (its placeholder only), one for vd37 and for vd31, whose draft adds the
        // second, two elsewhere (vd35's draft adds a third).
        QString criteria;
        if (n == 36)
            criteria = QStringLiteral("\n## Acceptance criteria\n\n*No acceptance criteria yet.*\n");
        else if (n == 31 || n == 37)
            criteria = QStringLiteral("\n## Acceptance criteria\n\n- It works on mobile.\n");
        else if (n != 29 && n != 30 && n != 34)
            criteria = QStringLiteral("\n## Acceptance criteria\n\n- It works on mobile.\n- It keeps the shopper's cart.\n");
        // The five-argument form of arg() fills the markers in one pass, so a percent sign inside
        // a title can't be taken for a marker. The status appears both here and in the story
        // column, and both read statuses[i]. The criteria have to stay last, because the draft
        // below is made by appending a bullet.
        const QString body = QStringLiteral("# %1 · %2\n\n**Status:** %3\n\n## Story\n\nAs a shopper I want %4.\n%5")
                                 .arg(key, title, statuses[i], title.toLower(), criteria);
        // The oldest story is from 20 days ago (vd29) and the newest from 9 (vd40). Each is
        // recorded as built from version 1 of the PRD and the architecture, both of which have a
        // newer draft by now.
        s.version(vd, id, 1, "approved", body, po, "Written", 20 - i,
                  QJsonArray{QJsonObject{{"id", "prd"}, {"v", 1}}, QJsonObject{{"id", "arch"}, {"v", 1}}});
        if (n == 31 || n == 35)
            s.version(vd, id, 2, "draft", body + QStringLiteral("- It shows the saving.\n"), po, "Adds a criterion", 1);
    }
    // Has the same shape as the stories but is written apart, as it lies outside the numbered
    // range and has its own wording.
    const QJsonObject bug{{"key", "BUG-1"}, {"status", "in_progress"}, {"owner", ids["developer"]}, {"points", 1}, {"sprint", 4},
                          {"epic", "Checkout"}, {"release", "1.1"}};
    s.file(vd, "bug1", "stories", "BUG-1-cart-rounding.story", "file", "markdown", "story", bug);
    s.version(vd, "bug1", 1, "approved",
              "# BUG-1 · Cart rounding\n\n**Status:** in_progress\n\n## Story\n\nTotals are a cent off with two discounts.\n"
              "\n## Acceptance criteria\n\n- Totals match the receipt.\n- Two discounts round once.\n",
              names["qa"], "Reported", 3);
    // The epics the stories name.
    const QList<std::tuple<QString, QString, QString>> epics{{"ep-catalogue", "Catalogue", "Browsing the products."},
                                                            {"ep-checkout", "Checkout", "Paying for the cart."},
                                                            {"ep-discounts", "Discounts", "Tiered discounts and their rules."}};
    // The key has to equal the epic text in the stories letter for letter, since that text is
    // their link to the epic. Its lower-case form gives the file name, for example
    // epic-checkout.md.
    for (const auto &[id, key, summary] : epics) {
        s.file(vd, id, "planning", QStringLiteral("epic-%1.md").arg(key.toLower()), "file", "markdown", {},
               {{"key", key}, {"type", "epic"}, {"status", "in_progress"}, {"release", key == QLatin1String("Discounts") ? "2.0" : "1.1"}});
        s.version(vd, id, 1, "approved", QStringLiteral("# %1\n\n%2\n").arg(key, summary), po, "Written", 26);
    }
    db.exec(QStringLiteral("UPDATE files SET source = ? WHERE project_id = ? AND id = 'vd40'"),
            {QStringLiteral(R"({"url":"https://tracker.example/browse/VD-38"})"), vd});

    // Records.
    const QStringList roles{"po", "pm", "ba", "designer", "tech-lead", "developer", "qa", "devops"};
    // Forty entries spaced eight hours apart, from 10 minutes ago back to about 13 days. Each
    // fifth one shows "Vantoly" as its actor, though written_by still needs a user and takes the
    // role whose turn it is. For i = 5 that is the developer, with a text about VD-34. The data
    // keeps milliseconds, while record() turns the column into microseconds.
    for (int i = 0; i < 40; ++i) {
        const QString who = i % 5 == 0 ? QStringLiteral("Vantoly") : names[roles[i % roles.size()]];
        const QString id = QStringLiteral("a%1").arg(i + 1);
        const qint64 at = msAgo(qint64(i) * 480 + 10);
        s.record(vd, "activity", id, {{"id", id}, {"who", who}, {"text", QStringLiteral("updated VD-%1").arg(29 + i % 12)}, {"at", double(at)}, {"fileId", QStringLiteral("vd%1").arg(29 + i % 12)}}, at, ids[roles[i % roles.size()]]);
    }
    // A comment names its author's role as the app shows it.
    const QHash<QString, QString> roleLabels{{"designer", "Designer"}, {"po", "Product owner"}, {"developer", "Developer"}, {"stakeholder", "Client stakeholder"}};
    const QList<std::pair<QString, QString>> comments{{"fig-tier", "designer"}, {"ux", "po"}, {"vd31", "developer"}, {"cr14", "stakeholder"}};
    for (int i = 0; i < comments.size(); ++i) {
        const QString id = QStringLiteral("c-%1").arg(i + 1);
        const QString &role = comments[i].second;
        s.record(vd, "comment", id, {{"id", id}, {"fileId", comments[i].first}, {"author", names[role]}, {"role", roleLabels.value(role)}, {"text", w.comment}, {"at", double(msAgo(90 * (i + 1)))}}, msAgo(90 * (i + 1)), ids[role]);
    }
    // Items k1 to k6, the first two done. The number is put in with replace(), which leaves any
    // other marker in the text alone.
    for (int i = 0; i < 6; ++i)
        s.record(vd, "checklist", QStringLiteral("k%1").arg(i + 1), {{"id", QStringLiteral("k%1").arg(i + 1)}, {"text", QString(w.checklist).replace(QLatin1String("%1"), QString::number(i + 1))}, {"done", i < 2}, {"owner", names[roles[i]]}}, 0, ids["pm"]);
    s.record(vd, "risk", "r1", {{"id", "r1"}, {"title", w.risk}, {"severity", "high"}, {"source", "ai"}, {"owner", names["tech-lead"]}, {"storyId", "vd33"}}, 0, ids["pm"]);
    s.record(vd, "risk", "r2", {{"id", "r2"}, {"title", "Discount rounding"}, {"severity", "medium"}, {"source", "team"}, {"mitigation", "Property tests"}, {"storyId", "vd32"}}, 0, ids["pm"]);
    s.record(vd, "risk", "r3", {{"id", "r3"}, {"title", "Search relevance"}, {"severity", "low"}, {"source", "team"}}, 0, ids["pm"]);
    const QStringList tcStatus{"pass", "fail", "untested"};
    // The same case ids, tc-1 and tc-2, occur under both stories, so the record id is prefixed
    // with the story: "vd29:tc-1". The data keeps the short id and names the story separately.
    for (const QString story : {"vd29", "vd30"}) {
        for (int i = 0; i < 2; ++i)
            s.record(vd, "test_case", QStringLiteral("%1:tc-%2").arg(story).arg(i + 1),
                     {{"id", QStringLiteral("tc-%1").arg(i + 1)}, {"ac", i + 1}, {"text", "The list loads"}, {"status", "pass"}, {"storyId", story}},
                     0, ids["qa"]);
    }
    // VD-35 in review: its first criterion checked by a passing, a failing and an untested
    // case; its second covered by none.
    const QStringList vd35Cases{"tc-0", "tc-0-small-screen", "tc-0-rotation"};
    const QStringList vd35Texts{"Check: it works on mobile.", "Check: the card form fits a small screen.",
                                "Check: rotating the phone keeps what was typed."};
    // The ids, texts and statuses pair up by index, so the small-screen case is the failing one.
    // All three carry the same "ac" value of 0, which ties them to one criterion.
    for (int i = 0; i < 3; ++i)
        s.record(vd, "test_case", QStringLiteral("vd35:") + vd35Cases[i],
                 {{"id", vd35Cases[i]}, {"ac", 0}, {"text", vd35Texts[i]}, {"status", tcStatus[i]}, {"storyId", "vd35"}}, 0, ids["qa"]);

    // Chat: a short thread per person; some with unread replies.
    for (const Person &p : people()) {
        const QString me = ids[p.role];
        // The time is read once in microseconds and shared by both messages. The reply is set
        // 5'000'000 later, five seconds, so it sorts after its question.
        const qint64 at = msAgo(120) * 1000;
        db.insertRow(*Schema::instance().table("chat_messages"), {{"project_id", vd}, {"id", "m-" + p.role + "-1"}, {"owner_id", me}, {"role", "user"}, {"text", "What changed this week?"}, {"at", at}});
        // Both messages have the person as owner_id, and the role column tells who speaks. The
        // steps, blocks and cards are JSON and pass through text().
        db.insertRow(*Schema::instance().table("chat_messages"),
                     {{"project_id", vd}, {"id", "m-" + p.role + "-2"}, {"owner_id", me}, {"role", "assistant"},
                      {"text", "Two drafts are waiting: the PRD adds gift cards and the architecture adds discount logic. Approve them?"},
                      {"steps", text(QJsonArray{"Reading the project"})},
                      {"blocks", text(QJsonArray{QJsonObject{{"k", "step"}, {"t", "Reading the project"}}, QJsonObject{{"k", "text"}, {"t", "Two drafts are waiting."}}})},
                      {"cards", text(QJsonArray{QJsonObject{{"type", "drafts"}, {"files", QJsonArray{QJsonObject{{"fileId", "prd"}, {"path", "docs/prd.md"}, {"v", 2}, {"kind", "updated-draft"}}}}},
                                                QJsonObject{{"type", "choices"}, {"options", QJsonArray{"Yes", "No"}}}})},
                      {"at", at + 5'000'000}});
        // Each person gets a row, with 0 when nothing is unread. Only the product owner and the
        // developer start with 2.
        db.insertRow(*Schema::instance().table("chat_reads"), {{"project_id", vd}, {"user_id", me}, {"unread", p.role == QLatin1String("po") || p.role == QLatin1String("developer") ? 2 : 0}});
    }

    // Avatars for some people; a design image, the call notes waiting in the BA's chat.
    StorageService &storage = server.storage();
    const QList<std::pair<QString, quint32>> avatars{{"po", 0x3b82f6}, {"designer", 0xec4899}, {"developer", 0x14b8a6}};
    for (const auto &[role, colour] : avatars) {
        // The key begins with the owner's user id and includes a time thirty days back in
        // milliseconds. The profile must hold exactly the key the picture was stored under, so
        // both use this variable.
        const QString key = ids[role] + QStringLiteral("/photo-%1.png").arg(msAgo(60 * 24 * 30));
        storage.store(QStringLiteral("avatars"), key, "image/png", solidPng(64, colour), QStringLiteral("max-age=31536000"), ids[role]);
        db.exec(QStringLiteral("UPDATE profiles SET avatar_path = ? WHERE id = ?"), {key, ids[role]});
    }
    const QByteArray sketch = tierSketchPng();
    const QString sketchKey = vd + QStringLiteral("/blob-demo-1/tier-sketch.png");
    storage.store(QStringLiteral("project-files"), sketchKey, "image/png", sketch, QStringLiteral("no-cache"), ids["designer"]);
    s.file(vd, "u-sketch", "f-design", "tier-sketch.png", "file", "blob");
    // file() takes no body, so it is set afterwards. The body points to the stored picture by its
    // key, and the size comes from the bytes themselves, so it follows any change to the drawing.
    db.exec(QStringLiteral("UPDATE files SET body = ? WHERE project_id = ? AND id = 'u-sketch'"),
            {text(QJsonObject{{"blobKey", sketchKey}, {"mime", "image/png"}, {"size", sketch.size()}, {"author", ux}, {"date", day(-6)}}), vd});
    // An empty name marks a file that already exists, such as prices and landing, for which only
    // the body is written. The others are created first with the parent, name and kind given here.
    const QList<std::tuple<QString, QString, QString, QString, QJsonObject>> bodies{
        {"prices", "", "", "", QJsonObject{{"text", "tier,discount\nsilver,5\ngold,10\n"}, {"author", names["ba"]}, {"date", day(-12)}}},
        {"landing", "", "", "", QJsonObject{{"text", "<!doctype html>\n<html><body style=\"font-family: sans-serif\">\n<h1>Tiered discounts</h1>\n<p>Silver saves 5 %, gold saves 10 %.</p>\n</body></html>\n"}, {"author", ux}, {"date", day(-4)}}},
        {"notes", "research", "call-notes.txt", "text",
         QJsonObject{{"text", "Call with a shop owner: discounts must show in the cart.\n"}, {"author", names["ba"]}, {"date", day(-9)}}},
        {"terms", "docs", "supplier-terms.pdf", "pdf",
         QJsonObject{{"pages", QJsonArray{"Supplier terms\n\nPayment within 30 days.", "Discounts are agreed per season."}}}}};
    for (const auto &[id, parent, name, kind, body] : bodies) {
        if (!name.isEmpty())
            s.file(vd, id, parent, name, "file", kind);
        db.exec(QStringLiteral("UPDATE files SET body = ? WHERE project_id = ? AND id = ?"), {text(body), vd, id});
    }
    // An upload still waiting for a decision: the content is stored and a record describes it, but
    // no file row is made. The record's blobKey leads to the content, and its options offer the
    // research folder or a new one.
    const QString uploadKey = vd + QStringLiteral("/blob-demo-2/interview-3.txt");
    const QByteArray interview = QByteArrayLiteral("Interview 3\n\nThe owner wants gift cards before Christmas.\n");
    storage.store(QStringLiteral("project-files"), uploadKey, "text/plain", interview, QStringLiteral("no-cache"), ids["ba"]);
    s.record(vd, "upload", "up-demo-1",
             {{"id", "up-demo-1"}, {"name", "interview-3.txt"}, {"size", interview.size()}, {"mime", "text/plain"}, {"status", "ask"},
              {"summary", QStringLiteral("Research notes, %1 bytes: “Interview 3” (sorted by local rules)").arg(interview.size())}, {"suggestion", QJsonObject{{"folderId", "research"}}},
              {"options", QJsonArray{QJsonObject{{"folderId", "research"}}, QJsonObject{{"newFolder", "interviews"}}}}, {"blobKey", uploadKey}},
             0, ids["ba"]);
    // Continues the business analyst's thread, whose first two messages are m-ba-1 and m-ba-2. It
    // is 30 minutes old against their two hours, so it comes last. The card finds the upload by
    // its record id, which must stay the same in both places.
    db.insertRow(*Schema::instance().table("chat_messages"),
                 {{"project_id", vd}, {"id", "m-ba-3"}, {"owner_id", ids["ba"]}, {"role", "assistant"}, {"text", ""},
                  {"cards", text(QJsonArray{QJsonObject{{"type", "upload"}, {"uploadId", "up-demo-1"}}})}, {"at", msAgo(30) * 1000}});

    // Connections: the team's code host follows the repositories, the tracker can't be reached
    // from here, and the designer has one of their own.
    const Table &connectors = *Schema::instance().table("project_connectors");
    // Covers the cases a reader of the tool list meets: a read-only hint that is true, one that is
    // false, and two tools with no annotations at all.
    const QJsonArray githubTools{QJsonObject{{"name", "get_pull_request"}, {"annotations", QJsonObject{{"readOnlyHint", true}}}},
                                 QJsonObject{{"name", "list_commits"}},
                                 QJsonObject{{"name", "create_pull_request"}},
                                 QJsonObject{{"name", "merge_pull_request"}, {"annotations", QJsonObject{{"readOnlyHint", false}}}}};
    // No id is passed, so insertRow() fills in a new one. It is read back from the returned row
    // because the code seeding below needs it to attach its data to this connection.
    const QString github = db.insertRow(connectors, {{"project_id", vd}, {"provider", "github"}, {"name", "GitHub (demo seed)"},
                              {"auth", "app"}, {"status", "connected"},
                              {"tools", text(githubTools)},
                              {"settings", text(QJsonObject{{"account", "vantoly-demo"}, {"repos", "vantoly-demo/shop vantoly-demo/shop-api"}})},
                              {"created_by", ids["tech-lead"]}, {"sync_status", "idle"}, {"synced_at", msAgo(90) * 1000},
                              {"created_at", msAgo(60 * 24 * 20) * 1000}}).value("id").toString();
    db.insertRow(connectors, {{"project_id", vd}, {"provider", "atlassian"}, {"name", "Jira & Confluence (demo seed)"},
                              {"auth", "oauth"}, {"status", "unreachable"},
                              {"error", "Outside services can't be reached from the local server."},
                              {"settings", text(QJsonObject{{"jiraProject", "VD"}})}, {"created_by", ids["pm"]},
                              {"created_at", msAgo(60 * 24 * 12) * 1000}});
    // The only connection with an owner_id, which makes it the designer's own; the two above leave
    // that column out. It dates from three days ago, given in minutes as 60 * 24 * 3.
    db.insertRow(connectors, {{"project_id", vd}, {"provider", "figma-edit"}, {"name", "Figma editing (demo seed)"},
                              {"auth", "none"}, {"status", "pending"}, {"created_by", ids["designer"]},
                              {"owner_id", ids["designer"]}, {"created_at", msAgo(60 * 24 * 3) * 1000}});

    // Comes after the GitHub connection and the users, whose ids it receives, and before the
    // commit, so its changes through this database belong to the same transaction.
    CodeSeed::run(db, vd, github, ids, server.url());

    // FN: starter documents, a drafted brief, no sprint. B's project: a blank README.
    const QString fn = server.createProject(wsA, QStringLiteral("Field Notes"), QStringLiteral("FN"));
    server.addProjectMember(fn, ids["po"], {"po"}, true);
    server.addProjectMember(fn, ids["pm"], {"pm"});
    for (const char *folder : {"docs", "research", "stories"})
        s.file(fn, folder, "", folder, "folder");
    s.file(fn, "f-design", "", "design", "folder");
    s.file(fn, "brief", "docs", "brief.md", "file", "markdown", "brief");
    // The starter documents begin with an empty draft credited to "Vantoly". Only the brief has a
    // second version with text, so the project shows one document in progress beside untouched
    // ones.
    s.version(fn, "brief", 1, "draft", "", "Vantoly", "Created.", 7);
    s.version(fn, "brief", 2, "draft", "# Brief\n\nA notebook for field research.\n", po, "First text", 1);
    s.file(fn, "prd", "docs", "prd.md", "file", "markdown", "prd");
    s.version(fn, "prd", 1, "draft", "", "Vantoly", "Created.", 7);
    s.file(fn, "arch", "docs", "architecture.md", "file", "markdown", "architecture");
    s.version(fn, "arch", 1, "draft", "", "Vantoly", "Created.", 7);
    const QString side = server.createProject(wsB, QStringLiteral("Studio Site"), QStringLiteral("SS"));
    server.addProjectMember(side, ids["po"], {"po"}, true);
    server.addProjectMember(side, ids["designer"], {"designer"});
    s.file(side, "readme", "", "README.md", "file", "markdown", "doc");
    s.version(side, "readme", 1, "approved", "# Studio Site\n\nThe studio's website.\n", po, "Created.", 10);
    // Must come before the password file is written: an exception further up then leaves no file
    // behind for data that was rolled back. The change announcements of the rows also go out once
    // this commit is through.
    transaction.commit();

    // Replaces any earlier file of this name in the data folder. If it can't be opened, the step
    // is skipped without an error, and the passwords are then found only in the returned list.
    QFile file(QDir(server.dataDir()).filePath(QStringLiteral("demo-passwords")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Access is narrowed to the owner while the file is still empty, before the first password
        // goes in. Each line holds one address and its password, separated by a space.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        for (const auto &[email, password] : accounts)
            file.write((email + u' ' + password + u'\n').toUtf8());
    }
    return accounts;
}

} // namespace Server::DemoSeed
