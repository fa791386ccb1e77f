/*
 * Hands the block sources of both texts to LineDiff as indivisible units.
 */
#include "core/markdown/block_diff.h"

#include "core/markdown/doc_blocks.h"

QList<LineDiff::Run> BlockDiff::runs(const QString &from, const QString &to)
{
    return LineDiff::unitRuns(DocBlocks(from).sources(), DocBlocks(to).sources());
}
