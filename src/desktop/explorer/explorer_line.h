#pragma once

#include "core/project/tree_mark.h"
#include "core/rows/file_rows.h"

#include <QString>

#include <optional>

//! A folder of the tree, or none for the top level.
using FolderId = std::optional<QString>;

//! One line of the explorer's list: the project's root line, a placeholder while the
//! project loads, the field naming a node, a node, or the button that unfolds a level.
//! Its key is unique within the list and stays while the line stands for the same thing.
struct ExplorerLine
{
    enum class Kind { root, skeleton, field, node, more };

    Kind kind = Kind::root;
    QString key;
    int depth = 0;
    //! root: the project's slug; field: the prompt; node: the name; more: the label.
    QString text;
    //! field: the icon symbol.
    QString symbol;
    //! skeleton: its number from 0.
    int index = 0;
    //! node: the row; field: the node being renamed (none: a creation).
    FileRow node;
    std::optional<QString> renaming;
    std::optional<TreeMark> mark;
    bool changed = false;   //!< a folder holding a marked file at any depth
    bool open = false;      //!< an expanded folder
    bool active = false;    //!< the file of the active tab
    bool selected = false;
    bool target = false;    //!< under a drag: the root line or the folder row

    bool isFolder() const { return kind == Kind::node && node.isFolder(); }
    //! The key of the node line of \a id.
    static QString nodeKey(const QString &id) { return QStringLiteral("n:") + id; }
    //! The folder a drop on this line goes into: a folder itself, a file's parent; the
    //! top level for any other line.
    FolderId dropFolder() const;

    friend bool operator==(const ExplorerLine &, const ExplorerLine &) = default;
};
