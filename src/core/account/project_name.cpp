#include "core/account/project_name.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace ProjectNaming {

namespace {

QString withoutLeading(const QString &text, const QRegularExpression &pattern)
{
    // Anchored at the start, so the same phrase later in the sentence stays.
    const QRegularExpressionMatch match = pattern.match(text, 0, QRegularExpression::NormalMatch,
                                                        QRegularExpression::AnchorAtOffsetMatchOption);
    return match.hasMatch() ? text.sliced(match.capturedEnd()) : text;
}

} // namespace

QString projectName(const QString &prompt)
{
    constexpr auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;
    static const QRegularExpression intent(
        QStringLiteral("(i|we)('d| would)? (want|need|like|plan|am going|are going)( to)? (build|make|create|do|ship|launch)\\s+"),
        options);
    static const QRegularExpression article(QStringLiteral("(an?|the|our|my)\\s+"), options);
    static const QRegularExpression sentenceEnd(QStringLiteral("[.!?\\n]"));
    // With Unicode properties "\s" also matches spaces outside ASCII, such as the no-break space.
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    static const QSet<QString> stopWords{QStringLiteral("that"), QStringLiteral("which"), QStringLiteral("where"),
                                         QStringLiteral("for"),  QStringLiteral("so"),    QStringLiteral("to"),
                                         QStringLiteral("with"), QStringLiteral("who"),   QStringLiteral("in"),
                                         QStringLiteral("on")};
    constexpr qsizetype maxWords = 5;

    const QStringList sentences = prompt.trimmed().split(sentenceEnd, Qt::SkipEmptyParts);
    QString rest = sentences.isEmpty() ? QString() : sentences.first();
    // The phrase goes first, since the article only comes to the front once it is gone.
    rest = withoutLeading(withoutLeading(rest, intent), article);

    QStringList words = rest.split(space, Qt::SkipEmptyParts);
    // The first word is never a stop word; one in second place cuts nothing.
    for (qsizetype i = 1; i < words.size(); ++i) {
        // The first stop word ends the search even when it cuts nothing: "Tool for teams in Rome"
        // stops at "for" and keeps all five words.
        if (stopWords.contains(words.at(i).toLower())) {
            if (i >= 2)
                words = words.first(i);
            break;
        }
    }
    QString name = words.first(std::min(words.size(), maxWords)).join(u' ');
    // Repeats because several marks may follow each other. A name of marks alone ends up empty,
    // which is why the fallback comes after this loop.
    while (name.endsWith(u',') || name.endsWith(u';') || name.endsWith(u':'))
        name.chop(1);
    if (name.isEmpty())
        return QStringLiteral("New project");
    // Upper-casing one character may give more than one ("ß" gives "SS").
    const qsizetype first = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    // A character outside the basic plane takes two code units, and both must be upper-cased
    // together.
    return name.first(first).toUpper() + name.sliced(first);
}

} // namespace ProjectNaming
