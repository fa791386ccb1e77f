/*
 * Packs a dragged tree node into mime data and handles drags over a folder's place, from the check
 * to the highlight and the drop. payload writes the node's id twice, as prefixed text and, with
 * the project's id, in a private format; perform reads both back. The highlight lives in
 * ExplorerState as its target, which enter sets and leave and perform clear.
 */
#include "desktop/explorer/tree_drop.h"

#include "desktop/desk_state.h"
#include "desktop/explorer/explorer_state.h"

#include <QMimeData>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace TreeDrop {

QMimeData *payload(const QString &projectId, const QString &nodeId)
{
    auto *mime = new QMimeData;
    mime->setText(prefix + nodeId);
    mime->setData(nodeFormat, (projectId + u'\n' + nodeId).toUtf8());
    return mime;
}

bool accepts(const ExplorerState &state, const QMimeData *mime)
{
    return state.canEdit() && mime && (mime->hasUrls() || mime->hasText());
}

void enter(ExplorerState &state, const FolderId &folder)
{
    state.setTarget(folder);
}

void leave(ExplorerState &state, const FolderId &folder)
{
    // A leave that comes after the next folder's enter must not wipe the new highlight.
    if (state.target() == std::optional<FolderId>(folder))
        state.setTarget(std::nullopt);
}

void perform(ExplorerState &state, const QMimeData *mime, const FolderId &folder)
{
    state.setTarget(std::nullopt);
    if (!mime)
        return;
    // Files win over text; an address that is no local file is left out.
    QStringList paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    if (!paths.isEmpty()) {
        state.desk().drop(paths, folder);
        return;
    }
    const QString text = mime->text();
    if (!text.startsWith(prefix))
        return;
    const QString id = text.mid(prefix.size());
    // Ids repeat across projects: a node dragged from another project's tree moves nothing.
    if (mime->hasFormat(nodeFormat)) {
        // Section 0 ends at the first line feed: "p1\nn7" gives "p1".
        const QString project = QString::fromUtf8(mime->data(nodeFormat)).section(u'\n', 0, 0);
        if (project != state.model().project().id)
            return;
    }
    // The lambda runs after this call has returned, so it holds copies of id and folder and
    // nothing of mime.
    QPointer<ExplorerState> self(&state);
    QTimer::singleShot(0, &state, [self, id, folder] {
        if (self)
            self->move(id, folder);
    });
}

} // namespace TreeDrop
