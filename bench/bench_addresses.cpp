// Finds the addresses in 200 KB pastes: a list of addresses in names and brackets, and
// one long run with an "@" and no dot after it (the text that made a backtracking scan
// freeze the window). Prints the median thread time of several rounds for each, and the
// invite form's list of the same texts.

#include "core/account/address_rules.h"

#include "thread_time.h"

#include <QTextStream>

namespace {

constexpr qsizetype pasteBytes = 200'000;

QString addressList()
{
    QString text;
    for (int i = 0; text.size() < pasteBytes; ++i)
        text += QStringLiteral("Person %1 <person.%1@company-%2.example.com>, ").arg(i).arg(i % 50);
    return text;
}

QString longRun()
{
    return QString(pasteBytes / 2, u'a') + u'@' + QString(pasteBytes / 2, u'b');
}

} // namespace

int main()
{
    QTextStream out(stdout);
    const QString list = addressList();
    const QString run = longRun();
    qsizetype found = 0;
    out << "parseEmails, 200 KB of addresses: "
        << medianMilliseconds(9, [&] { found = People::parseEmails(list).size(); }) << " ms (" << found << " found)\n";
    out << "parseEmails, one 200 KB run without a dot: "
        << medianMilliseconds(9, [&] { found = People::parseEmails(run).size(); }) << " ms\n";
    out << "inviteList, 200 KB of addresses: "
        << medianMilliseconds(9, [&] { found = People::inviteList(list).size(); }) << " ms (" << found << " kept)\n";
    out << "inviteList, one 200 KB run without a dot: "
        << medianMilliseconds(9, [&] { found = People::inviteList(run).size(); }) << " ms\n";
    return 0;
}
