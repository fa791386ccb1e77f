/*
 * Finds a shortest script by divide and conquer. compare() strips what both ends share and settles
 * the trivial cases, bisect() looks for a point on a shortest path, and split() passes the parts
 * on either side of it back to compare(). All levels write to the same marks at absolute
 * positions, so nothing has to be merged afterwards. Positions left unmarked in the two sequences
 * pair up in order as the unchanged units.
 */
#include "core/markdown/edit_script.h"

#include <span>

namespace {

using Units = std::span<const int>;

class Search
{
public:
    // The spans only view the caller's lists, which must outlive the search.
    Search(const QList<int> &from, const QList<int> &to)
        : m_from(from.constData(), size_t(from.size())), m_to(to.constData(), size_t(to.size()))
    {
        m_marks.removed.fill(false, from.size());
        m_marks.inserted.fill(false, to.size());
    }

    EditScript::Marks run()
    {
        compare(0, qsizetype(m_from.size()), 0, qsizetype(m_to.size()));
        // The marks are moved out, so a Search is good for one run.
        return std::move(m_marks);
    }

private:
    void compare(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1)
    {
        // After both loops the first units differ and so do the last ones, unless one side is used
        // up.
        while (a0 < a1 && b0 < b1 && m_from[a0] == m_to[b0]) {
            ++a0;
            ++b0;
        }
        while (a0 < a1 && b0 < b1 && m_from[a1 - 1] == m_to[b1 - 1]) {
            --a1;
            --b1;
        }
        if (a0 == a1) {
            for (qsizetype b = b0; b < b1; ++b)
                m_marks.inserted[b] = true;
            return;
        }
        if (b0 == b1) {
            for (qsizetype a = a0; a < a1; ++a)
                m_marks.removed[a] = true;
            return;
        }
        bisect(a0, a1, b0, b1);
    }

    //! Walks from both ends at once until the paths overlap, then solves both halves.
    void bisect(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1)
    {
        const qsizetype n = a1 - a0;
        const qsizetype m = b1 - b0;
        // Each direction covers at most half of the edits, rounded up. For n = 3 and m = 2, maxD
        // is 3 and the arrays have 8 slots, which leaves room for reading diagonal k + 1.
        const qsizetype maxD = (n + m + 1) / 2;
        const qsizetype offset = maxD;
        const qsizetype length = 2 * maxD + 2;
        QList<qsizetype> forward(length, -1);
        QList<qsizetype> backward(length, -1);
        // Step 0 reads the slot of diagonal 1, so this seed starts the path at x = 0.
        forward[offset + 1] = 0;
        backward[offset + 1] = 0;
        const qsizetype delta = n - m;
        // The number of edits has the parity of delta. When it is odd the paths first meet during
        // a forward step, otherwise during a backward one, so just one loop has to test for it.
        const bool front = delta % 2 != 0;
        qsizetype k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        for (qsizetype d = 0; d < maxD; ++d) {
            for (qsizetype k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const qsizetype i1 = offset + k1;
                // Takes the neighbouring path that got further: from k + 1 by an insertion, which
                // keeps x, or from k - 1 by a deletion, which adds one.
                qsizetype x1 = (k1 == -d || (k1 != d && forward[i1 - 1] < forward[i1 + 1])) ? forward[i1 + 1]
                                                                                           : forward[i1 - 1] + 1;
                qsizetype y1 = x1 - k1;
                while (x1 < n && y1 < m && m_from[a0 + x1] == m_to[b0 + y1]) {
                    ++x1;
                    ++y1;
                }
                forward[i1] = x1;
                // A path beyond an edge cannot come back, so later rounds skip the diagonals on
                // that side.
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else if (front) {
                    // The backward search counts from the far ends, so its x2 lies at n - x2 here
                    // and diagonal k1 is its delta - k1.
                    const qsizetype i2 = offset + delta - k1;
                    if (i2 >= 0 && i2 < length && backward[i2] != -1 && x1 >= n - backward[i2]) {
                        split(a0, a1, b0, b1, x1, y1);
                        return;
                    }
                }
            }
            for (qsizetype k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const qsizetype i2 = offset + k2;
                qsizetype x2 = (k2 == -d || (k2 != d && backward[i2 - 1] < backward[i2 + 1])) ? backward[i2 + 1]
                                                                                             : backward[i2 - 1] + 1;
                qsizetype y2 = x2 - k2;
                while (x2 < n && y2 < m && m_from[a1 - x2 - 1] == m_to[b1 - y2 - 1]) {
                    ++x2;
                    ++y2;
                }
                backward[i2] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const qsizetype i1 = offset + delta - k2;
                    if (i1 >= 0 && i1 < length && forward[i1] != -1) {
                        const qsizetype x1 = forward[i1];
                        const qsizetype y1 = offset + x1 - i1;
                        if (x1 >= n - x2) {
                            split(a0, a1, b0, b1, x1, y1);
                            return;
                        }
                    }
                }
            }
        }
        // Nothing in common.
        for (qsizetype a = a0; a < a1; ++a)
            m_marks.removed[a] = true;
        for (qsizetype b = b0; b < b1; ++b)
            m_marks.inserted[b] = true;
    }

    // For 0 1 against 1 0, bisect() meets at x = 2, y = 1. The first half then marks the old 0 as
    // removed, the second marks the new 0 as inserted, and 1 stays.
    void split(qsizetype a0, qsizetype a1, qsizetype b0, qsizetype b1, qsizetype x, qsizetype y)
    {
        compare(a0, a0 + x, b0, b0 + y);
        compare(a0 + x, a1, b0 + y, b1);
    }

    Units m_from;
    Units m_to;
    EditScript::Marks m_marks;
};

} // namespace

EditScript::Marks EditScript::between(const QList<int> &from, const QList<int> &to)
{
    return Search(from, to).run();
}
