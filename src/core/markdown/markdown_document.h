#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct cmark_node;

namespace Markdown {

//! What a node is: the block and inline kinds the renderer tells apart. A block
//! directive is a block of its own; anything the parser has beyond these is `other`.
enum class Kind {
    document,
    heading, paragraph, list, item, blockQuote, codeBlock, htmlBlock, thematicBreak,
    table, tableRow, tableCell, directive,
    text, softBreak, lineBreak, code, emphasis, strong, strikethrough, link, image, htmlInline,
    other,
};

//! A list item's task box.
enum class Task { none, open, ticked };

//! A place in the source: line and column (bytes of UTF-8) counted from 1.
struct Position
{
    int line = 0;
    int column = 0;

    friend bool operator==(const Position &, const Position &) = default;
};

//! Where a block stands in the source; `end` lies just past its last character.
struct SourceRange
{
    Position start;
    Position end;

    friend bool operator==(const SourceRange &, const SourceRange &) = default;
};

//! One node of a parsed document. A handle only: valid while its Document lives.
class Node
{
public:
    Node() = default;
    explicit Node(cmark_node *node) : m_node(node) {}

    bool isNull() const { return !m_node; }
    Kind kind() const;
    //! The children in order.
    QList<Node> children() const;
    int childCount() const;

    //! The text of a text node, the code of inline code or a code block, the raw text
    //! of HTML, the source of a block directive; empty for other kinds.
    QString literal() const;
    //! 1 to 6 for a heading, 0 otherwise.
    int headingLevel() const;
    //! An ordered list's first number; none for a bullet list or another kind.
    std::optional<int> listStart() const;
    Task task() const;
    //! A link's or an image's destination; none when it is absent or empty.
    std::optional<QString> destination() const;
    //! Whether a table row is the header row.
    bool isHeaderRow() const;

    //! The content without markup: text as it stands, inline code inside one backtick
    //! on each side, a soft break as a space, a hard break as a line feed, inline HTML
    //! raw, a code block's code, and every other node as the plain text of its children,
    //! blocks on lines of their own and a table row's cells apart by tabs.
    QString plainText() const;
    //! The node printed back as CommonMark.
    QString commonMark() const;
    //! Where the node stands in the source; none when the parser gave it no place.
    std::optional<SourceRange> range() const;

    cmark_node *raw() const { return m_node; }
    friend bool operator==(const Node &, const Node &) = default;

private:
    cmark_node *m_node = nullptr;
};

//! A markdown text parsed with the GitHub extensions (tables, strikethrough,
//! autolinks, the tag filter, task lists). Owns the node tree; its nodes live as long
//! as it does.
//!
//! With directives on, every top-level line outside fenced code that begins with
//! "@name" is a block directive: one block of kind `directive` whose literal is its
//! source. The line may go on with "(…)" and a "{" that opens a body running to the
//! next line that is "}" alone (or to the end of the text). A directive also ends the
//! paragraph before it.
class Document
{
public:
    enum class Directives { off, on };

    explicit Document(const QString &text, Directives directives = Directives::off);
    ~Document();
    Document(Document &&) noexcept;
    Document &operator=(Document &&) noexcept;

    Node root() const { return Node(m_root); }
    //! The top-level blocks in order.
    QList<Node> blocks() const { return root().children(); }

private:
    cmark_node *m_root = nullptr;
    // The places of the directives, which the parser does not know; nodes point in.
    std::unique_ptr<QList<SourceRange>> m_directiveRanges;
};

} // namespace Markdown
