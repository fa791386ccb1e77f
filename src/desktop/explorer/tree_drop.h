#pragma once

#include "desktop/explorer/explorer_line.h"

#include <QString>

class ExplorerState;
class QMimeData;

//! Drops on the explorer's tree: files from elsewhere are uploaded into the folder under
//! the pointer, a node dragged from the tree moves there. The highlight is the state's
//! target, shared by every place of one pane.
namespace TreeDrop {

//! The text a dragged node carries: this prefix, then the node's id.
inline constexpr QLatin1StringView prefix{"vantoly-file:"};
//! The private format beside it: the project's id, a line feed, the node's id.
inline constexpr QLatin1StringView nodeFormat{"application/x-vantoly-node"};

//! The data of a node dragged from the tree of \a projectId.
QMimeData *payload(const QString &projectId, const QString &nodeId);

//! True when the user may edit and the drag carries file URLs or text.
bool accepts(const ExplorerState &state, const QMimeData *mime);
//! The pointer came over \a folder's place.
void enter(ExplorerState &state, const FolderId &folder);
//! The pointer left \a folder's place: the highlight goes when it is still that folder's.
void leave(ExplorerState &state, const FolderId &folder);
//! Dropped on \a folder's place: local files go to the desk's upload; otherwise a node
//! of this project moves there once the drop event is over.
void perform(ExplorerState &state, const QMimeData *mime, const FolderId &folder);

} // namespace TreeDrop
