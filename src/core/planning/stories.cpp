/*
 * Writes the first text of story and epic documents and reads titles and criteria back out of such
 * text. newContent puts the line from statusLine under the heading; title, criteria and
 * hasCriteria later parse that same layout. The middle dot and the acceptance heading thus tie the
 * writing half to the reading half, and each is spelled out on both sides. The functions work on
 * their arguments alone and can be called in any order.
 */
#include "core/planning/stories.h"

#include "core/text/new_file.h"
#include "core/text/numbers_p.h"
#include "core/planning/story_status.h"
#include "core/text/texts_p.h"

#include <algorithm>

namespace Stories {

namespace {

// title() looks for this dot with a literal of its own; changed only here, it would leave the key
// in the titles of new documents.
const QString separator = QStringLiteral(" \u00B7 ");

QString joinedLines(const QStringList &lines)
{
    return lines.join(u'\n') + u'\n';
}

//! Case and diacritics folded, lower-cased, apostrophes gone: "Café's" gives "cafes".
QString folded(const QString &title)
{
    // KD splits an accented letter into its base letter and combining marks, so the loop can drop
    // the marks and keep the letter.
    const QString decomposed = title.toLower().normalized(QString::NormalizationForm_KD);
    QString result;
    result.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() == QChar::Mark_NonSpacing || c == u'\'' || c == u'\u2019')
            continue;
        result.append(c);
    }
    // Compatibility forms may decompose to capitals (U+210C gives H).
    return result.toLower();
}

} // namespace

const QSet<QString> &filler()
{
    static const QSet<QString> words{
        "a", "an", "the", "of", "on", "in", "to", "for", "and", "or",
        "with", "as", "at", "by", "is", "are", "can", "so", "that", "i",
        "we", "want", "be", "it", "this", "my", "our", "from", "into", "than",
    };
    return words;
}

StoryDocument newContent(const QString &kind, const QString &key, const QString &title)
{
    const bool epic = kind == u"epic";
    StoryMeta meta;
    meta.key = key;
    if (epic)
        meta.type = QStringLiteral("epic");

    // The status line comes from the same meta that is returned, so text and metadata start out in
    // agreement.
    QStringList lines{QStringLiteral("# ") + key + separator + title, QString(), statusLine(meta), QString()};
    if (epic) {
        lines << QStringLiteral("## Outcome") << QStringLiteral("Who gets what, and why it matters.") << QString()
              << QStringLiteral("## Scope") << QStringLiteral("- ") << QString()
              << QStringLiteral("## Out of scope") << QStringLiteral("- ") << QString()
              << QStringLiteral("## Done when") << QStringLiteral("- ");
    } else {
        lines << QStringLiteral("## Story") << QStringLiteral("As a \u2026, I want \u2026, so that \u2026.") << QString()
              << QStringLiteral("## Acceptance criteria") << QStringLiteral("- ") << QString()
              << QStringLiteral("## Notes");
    }
    return {meta, joinedLines(lines)};
}

QString statusLine(const StoryMeta &meta, const std::optional<QString> &owner)
{
    QString who = owner.value_or(QString());
    if (who.isEmpty())
        who = meta.owner;
    if (who.isEmpty())
        who = QStringLiteral("Unassigned");

    // labelFor also accepts words outside the known states, so an unfamiliar stored status still
    // prints.
    QString line = QStringLiteral("**Status:** ") + StoryStatus::labelFor(meta.status)
        + separator + QStringLiteral("**Owner:** ") + who
        + separator + QStringLiteral("**Points:** ") + QString::number(meta.points);
    if (meta.epic && !meta.epic->isEmpty())
        line += separator + QStringLiteral("**Epic:** ") + *meta.epic;
    if (meta.release && !meta.release->isEmpty())
        line += separator + QStringLiteral("**Release:** ") + *meta.release;
    return line;
}

// With prefix AB and the keys AB-7, ab-12 and ABC-40 this gives AB-13: the dash in the needle
// keeps ABC out, and gaps in the numbering are not refilled. Without a matching key it gives AB-1.
QString nextKey(const QString &prefix, const QList<StoryMeta> &metas)
{
    const QString needle = prefix.toLower() + u'-';
    std::optional<qint64> largest;
    for (const StoryMeta &meta : metas) {
        const QString key = meta.key.toLower();
        if (!key.startsWith(needle))
            continue;
        // A key whose remainder does not parse as an integer is passed over and does not affect
        // the result.
        if (const std::optional<qint64> number = Numbers::parseInteger(QStringView(key).sliced(needle.size())))
            largest = std::max(largest.value_or(*number), *number);
    }
    return prefix + u'-' + QString::number(Numbers::add(largest.value_or(0), 1));
}

QString fileSlug(const QString &title, int maxWords, int max)
{
    const QString text = folded(title);
    QStringList words;
    qsizetype i = 0;
    while (i < text.size()) {
        const auto isWordCharacter = [&](qsizetype at) {
            const char16_t c = text.at(at).unicode();
            return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        };
        // Anything outside a-z and 0-9 separates words, including letters that folding leaves
        // alone: "straße" yields "stra" and "e".
        if (!isWordCharacter(i)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && isWordCharacter(end))
            ++end;
        words.append(text.mid(i, end - i));
        i = end;
    }

    QStringList kept;
    for (const QString &word : std::as_const(words)) {
        if (!filler().contains(word))
            kept.append(word);
    }
    // "This is it" consists of filler only and would otherwise lose every word.
    if (kept.isEmpty())
        kept = words;

    QString slug;
    // first() needs a count between 0 and the list's size, hence the clamp for a negative or large
    // maxWords.
    for (const QString &word : kept.first(std::clamp<qsizetype>(maxWords, 0, kept.size()))) {
        const qsizetype length = slug.isEmpty() ? word.size() : slug.size() + 1 + word.size();
        // Words are never cut. The first one that does not fit ends the slug, even if a later,
        // shorter one would; when it is the very first word, the result is "untitled".
        if (length > max)
            break;
        if (!slug.isEmpty())
            slug += u'-';
        slug += word;
    }
    return slug.isEmpty() ? QStringLiteral("untitled") : slug;
}

QString title(const QString &text)
{
    // By hand rather than with regular expressions: every planning list reads the
    // title of every story. The rules are "^#\s*" and then "^[A-Z][A-Z0-9]*-\d+\s*·\s*",
    // with Unicode white space and digits.
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        // Only truly empty lines are skipped: a line holding just "#" ends the search and gives an
        // empty title.
        if (line.isEmpty())
            continue;
        const auto skipSpace = [](QStringView rest) {
            while (!rest.isEmpty() && rest.front().isSpace())
                rest = rest.sliced(1);
            return rest;
        };
        if (line.front() == u'#')
            line = skipSpace(line.sliced(1));

        const auto isUpper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
        qsizetype i = 0;
        if (i < line.size() && isUpper(line[i])) {
            ++i;
            while (i < line.size() && (isUpper(line[i]) || (line[i] >= u'0' && line[i] <= u'9')))
                ++i;
        }
        // In "AB-12 · Reset password" i stops at the dash (2), moves to 3, and digits ends at 5;
        // the rest begins with the dot, leaving "Reset password". Without a digit or the dot the
        // line stays whole, so "AB-12 Reset" keeps its key.
        if (i > 0 && i < line.size() && line[i] == u'-') {
            qsizetype digits = ++i;
            while (digits < line.size() && line[digits].isDigit())
                ++digits;
            if (digits > i) {
                const QStringView rest = skipSpace(line.sliced(digits));
                if (!rest.isEmpty() && rest.front() == u'\u00B7')
                    line = skipSpace(rest.sliced(1));
            }
        }
        return line.toString();
    }
    return {};
}

namespace {

//! The lines of the section that starts at the first line reading "## Acceptance
//! criteria" and perhaps white space, up to the next line that starts with "## ";
//! empty when there is no such line.
QStringView criteriaSection(const QString &text)
{
    // The result is a view into text and must not outlive it.
    const QStringView all(text);
    // Where the first line from \a from on that begins with \a start ("#…") begins; -1 when
    // none does. Only lines that begin with "#" are compared, found by the quick search for
    // one character: every readiness check of every story reads this.
    const auto lineStarting = [all](qsizetype from, QStringView start) {
        for (qsizetype at = all.indexOf(u'#', from); at >= 0; at = all.indexOf(u'#', at + 1)) {
            if ((at == 0 || all[at - 1] == u'\n') && all.sliced(at).startsWith(start))
                return at;
        }
        return qsizetype(-1);
    };
    const QStringView heading = u"## Acceptance criteria";
    std::optional<qsizetype> sectionStart;
    for (qsizetype at = lineStarting(0, heading); at >= 0 && !sectionStart; at = lineStarting(at + 1, heading)) {
        qsizetype lineEnd = all.indexOf(u'\n', at + heading.size());
        if (lineEnd < 0)
            lineEnd = all.size();
        // A heading with more words after it, such as "## Acceptance criteria (draft)", does not
        // count, and the search goes on below it.
        const QStringView rest = all.sliced(at + heading.size(), lineEnd - at - heading.size());
        if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); }))
            sectionStart = lineEnd;
    }
    if (!sectionStart)
        return {};
    // The space in "## " matters: a "### " subheading stays inside the section. The search starts
    // past the line feed that ends the heading.
    const qsizetype next = lineStarting(*sectionStart + 1, u"## ");
    return all.sliced(*sectionStart, (next >= 0 ? next : all.size()) - *sectionStart);
}

// Shared by criteria and hasCriteria so that they agree; indented bullets and "* " do not count.
bool isCriterion(QStringView line)
{
    return line.startsWith(u"- ");
}

} // namespace

QStringList criteria(const QString &text)
{
    QStringList result;
    for (const QStringView line : criteriaSection(text).tokenize(u'\n')) {
        // A bare "- " is kept as an empty string, so a story fresh from newContent has one empty
        // criterion.
        if (isCriterion(line))
            result.append(Texts::trimmedOfSpacesAndTabs(line.sliced(2)));
    }
    return result;
}

bool hasCriteria(const QString &text)
{
    for (const QStringView line : criteriaSection(text).tokenize(u'\n')) {
        if (isCriterion(line))
            return true;
    }
    return false;
}

std::optional<QString> kind(const QString &fileName)
{
    const QString ext = NewFile::extension(fileName);
    if (ext == u"story" || ext == u"epic")
        return ext;
    return std::nullopt;
}

} // namespace Stories
