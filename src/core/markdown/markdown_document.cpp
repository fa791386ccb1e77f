/*
 * Parses markdown with cmark-gfm and offers the resulting tree through light Node handles.
 * Directives, which cmark does not know, are found in the raw lines first, blanked out for the
 * parser and then inserted into the tree as custom blocks. That keeps the line numbers of
 * everything else valid. Document owns the tree and the directive ranges, while a Node merely
 * points into them, so a Node must not be used after its Document is gone.
 */
#include "core/markdown/markdown_document.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QByteArrayView>

#include <cstdlib>
#include <cstring>

namespace Markdown {

namespace {

QString utf8(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

bool typeIs(cmark_node *node, const char *name)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

//! The autolink extension leaves an empty text node where it cut a link out of a text;
//! such a node stands for nothing and is not among its parent's children.
bool isEmptyText(cmark_node *node)
{
    if (cmark_node_get_type(node) != CMARK_NODE_TEXT)
        return false;
    const char *literal = cmark_node_get_literal(node);
    return !literal || !*literal;
}

//! One directive: its lines (0-based, both inclusive) in the source.
struct DirectiveLines
{
    qsizetype first;
    qsizetype last;
};

bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Digits, "-" and "_" may continue a name but not start one, so "@2x" is no directive.
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

QByteArrayView trimmed(QByteArrayView line)
{
    return line.trimmed();
}

//! The fence a line opens or closes: its character and length, or none. At most three
//! spaces before it, as CommonMark allows.
std::optional<std::pair<char, qsizetype>> fenceOf(QByteArrayView line)
{
    qsizetype i = 0;
    // A fourth space stays in place and fails the next test, since such a line is indented code.
    while (i < line.size() && i < 3 && line[i] == ' ')
        ++i;
    if (i >= line.size() || (line[i] != '`' && line[i] != '~'))
        return std::nullopt;
    const char c = line[i];
    // Whatever follows the fence characters is ignored here, so "```swift" yields a length of 3.
    qsizetype n = 0;
    while (i + n < line.size() && line[i + n] == c)
        ++n;
    if (n < 3)
        return std::nullopt;
    return std::pair{c, n};
}

//! Whether the rest of a directive's first line, after "@name", opens a body that
//! goes on below: an optional "(…)", then a "{" with nothing closing it on the line.
bool opensBody(QByteArrayView rest)
{
    rest = trimmed(rest);
    if (rest.startsWith('(')) {
        // Counting depth finds the parenthesis that matches the first one: in "(x(1)) {" the depth
        // goes 1, 2, 1, 0, and "{" is left. If it never returns to 0, the directive is taken as a
        // single line.
        int depth = 0;
        qsizetype i = 0;
        for (; i < rest.size(); ++i) {
            if (rest[i] == '(')
                ++depth;
            else if (rest[i] == ')' && --depth == 0)
                break;
        }
        if (i >= rest.size())
            return false;
        rest = trimmed(rest.sliced(i + 1));
    }
    return rest.startsWith('{') && !rest.endsWith('}');
}

//! Finds the directives of a source split into lines.
QList<DirectiveLines> findDirectives(const QList<QByteArray> &lines)
{
    QList<DirectiveLines> found;
    std::optional<std::pair<char, qsizetype>> fence;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArrayView line(lines[i]);
        // Within fenced code an "@name" line is just code. The fence ends at a line with the same
        // character, at least as many of them and nothing else.
        if (fence) {
            const auto closing = fenceOf(line);
            if (closing && closing->first == fence->first && closing->second >= fence->second
                && trimmed(line).size() == closing->second)
                fence.reset();
            continue;
        }
        // The assignment is intended: an opening fence is remembered for the following lines.
        if ((fence = fenceOf(line)))
            continue;
        // The "@" has to be the very first character, so an indented one remains ordinary text.
        if (line.size() < 2 || line[0] != '@' || !isNameStart(line[1]))
            continue;
        qsizetype nameEnd = 2;
        while (nameEnd < line.size() && isNameChar(line[nameEnd]))
            ++nameEnd;
        qsizetype last = i;
        if (opensBody(line.sliced(nameEnd))) {
            // Without a closing line the body extends to the end of the source. Otherwise it ends
            // at the first later line that holds just "}", however far indented.
            last = lines.size() - 1;
            for (qsizetype j = i + 1; j < lines.size(); ++j) {
                if (lines[j].trimmed() == "}") {
                    last = j;
                    break;
                }
            }
        }
        found.append({i, last});
        // Continuing after the body keeps the ranges in ascending order and free of overlap, which
        // the Document constructor relies on.
        i = last;
    }
    return found;
}

cmark_node *parse(const QByteArray &source)
{
    // Registration has to come before the lookups by name below. The returned root belongs to the
    // caller and outlives the parser.
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "autolink", "tagfilter", "tasklist"}) {
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    }
    cmark_parser_feed(parser, source.constData(), size_t(source.size()));
    cmark_node *root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
    return root;
}

void appendChildrenText(cmark_node *node, QString &out);

// Appends what a reader would see of one node and recurses through appendChildrenText() for
// containers. Blocks without children that have no case of their own, such as HTML blocks and
// directives, add no text.
void appendPlainText(cmark_node *node, QString &out)
{
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_HTML_INLINE:
        out += utf8(cmark_node_get_literal(node));
        return;
    case CMARK_NODE_CODE:
        out += u'`' + utf8(cmark_node_get_literal(node)) + u'`';
        return;
    case CMARK_NODE_SOFTBREAK:
        out += u' ';
        return;
    case CMARK_NODE_LINEBREAK:
        out += u'\n';
        return;
    case CMARK_NODE_CODE_BLOCK:
        out += utf8(cmark_node_get_literal(node));
        // The literal of a code block ends with a line feed, which would otherwise show up as an
        // extra line at the end.
        if (out.endsWith(u'\n'))
            out.chop(1);
        return;
    default:
        appendChildrenText(node, out);
    }
}

void appendChildrenText(cmark_node *node, QString &out)
{
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child)) {
        // Blocks go on lines of their own, a table's cells side by side.
        const bool block = (cmark_node_get_type(child) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
        // A row's first cell needs nothing, as the row itself already began a line, so a two by
        // two table becomes "a\tb\nc\td".
        if (block && !out.isEmpty() && !out.endsWith(u'\n'))
            out += typeIs(child, "table_cell") && cmark_node_previous(child) ? u'\t' : u'\n';
        appendPlainText(child, out);
    }
}

} // namespace

Kind Node::kind() const
{
    switch (cmark_node_get_type(m_node)) {
    case CMARK_NODE_DOCUMENT: return Kind::document;
    case CMARK_NODE_HEADING: return Kind::heading;
    case CMARK_NODE_PARAGRAPH: return Kind::paragraph;
    case CMARK_NODE_LIST: return Kind::list;
    case CMARK_NODE_ITEM: return Kind::item;
    case CMARK_NODE_BLOCK_QUOTE: return Kind::blockQuote;
    case CMARK_NODE_CODE_BLOCK: return Kind::codeBlock;
    case CMARK_NODE_HTML_BLOCK: return Kind::htmlBlock;
    case CMARK_NODE_THEMATIC_BREAK: return Kind::thematicBreak;
    // Parsing does not produce custom blocks, so each one is a directive inserted by Document.
    case CMARK_NODE_CUSTOM_BLOCK: return Kind::directive;
    case CMARK_NODE_TEXT: return Kind::text;
    case CMARK_NODE_SOFTBREAK: return Kind::softBreak;
    case CMARK_NODE_LINEBREAK: return Kind::lineBreak;
    case CMARK_NODE_CODE: return Kind::code;
    case CMARK_NODE_EMPH: return Kind::emphasis;
    case CMARK_NODE_STRONG: return Kind::strong;
    case CMARK_NODE_LINK: return Kind::link;
    case CMARK_NODE_IMAGE: return Kind::image;
    case CMARK_NODE_HTML_INLINE: return Kind::htmlInline;
    default:
        break;
    }
    // The extensions' kinds are known by name.
    if (typeIs(m_node, "table"))
        return Kind::table;
    if (typeIs(m_node, "table_row") || typeIs(m_node, "table_header"))
        return Kind::tableRow;
    if (typeIs(m_node, "table_cell"))
        return Kind::tableCell;
    if (typeIs(m_node, "strikethrough"))
        return Kind::strikethrough;
    return Kind::other;
}

QList<Node> Node::children() const
{
    QList<Node> nodes;
    for (cmark_node *child = cmark_node_first_child(m_node); child; child = cmark_node_next(child)) {
        if (!isEmptyText(child))
            nodes.append(Node(child));
    }
    return nodes;
}

int Node::childCount() const
{
    // Applies the same filter as children(), so the two agree.
    int count = 0;
    for (cmark_node *child = cmark_node_first_child(m_node); child; child = cmark_node_next(child))
        count += isEmptyText(child) ? 0 : 1;
    return count;
}

QString Node::literal() const
{
    // A directive's source was stored in this field by the Document constructor, as a custom block
    // has no literal.
    if (cmark_node_get_type(m_node) == CMARK_NODE_CUSTOM_BLOCK)
        return utf8(cmark_node_get_on_enter(m_node));
    return utf8(cmark_node_get_literal(m_node));
}

int Node::headingLevel() const
{
    return cmark_node_get_type(m_node) == CMARK_NODE_HEADING ? cmark_node_get_heading_level(m_node) : 0;
}

std::optional<int> Node::listStart() const
{
    if (cmark_node_get_type(m_node) != CMARK_NODE_LIST || cmark_node_get_list_type(m_node) != CMARK_ORDERED_LIST)
        return std::nullopt;
    return cmark_node_get_list_start(m_node);
}

Task Node::task() const
{
    // The extension leaves a task item's node type as a plain item and changes only its type name,
    // so both are checked.
    if (cmark_node_get_type(m_node) != CMARK_NODE_ITEM || !typeIs(m_node, "tasklist"))
        return Task::none;
    return cmark_gfm_extensions_get_tasklist_item_checked(m_node) ? Task::ticked : Task::open;
}

std::optional<QString> Node::destination() const
{
    const cmark_node_type type = cmark_node_get_type(m_node);
    if (type != CMARK_NODE_LINK && type != CMARK_NODE_IMAGE)
        return std::nullopt;
    const char *url = cmark_node_get_url(m_node);
    // An empty address, as in "[a]()", counts as no destination.
    if (!url || !*url)
        return std::nullopt;
    return QString::fromUtf8(url);
}

bool Node::isHeaderRow() const
{
    return typeIs(m_node, "table_header");
}

QString Node::plainText() const
{
    QString text;
    // Starts with the children, so a leaf such as a text node yields an empty string; its own
    // content comes from literal().
    appendChildrenText(m_node, text);
    return text;
}

QString Node::commonMark() const
{
    // Width 0 turns line wrapping off. The buffer is allocated by cmark and has to be freed here
    // once it is copied.
    char *printed = cmark_render_commonmark(m_node, CMARK_OPT_DEFAULT, 0);
    const QString text = utf8(printed);
    std::free(printed);
    return text;
}

std::optional<SourceRange> Node::range() const
{
    // cmark has no position for inserted nodes, so a directive carries its range as user data.
    if (cmark_node_get_type(m_node) == CMARK_NODE_CUSTOM_BLOCK) {
        if (const auto *range = static_cast<const SourceRange *>(cmark_node_get_user_data(m_node)))
            return *range;
        return std::nullopt;
    }
    const int startLine = cmark_node_get_start_line(m_node);
    if (startLine < 1)
        return std::nullopt;
    return SourceRange{{startLine, cmark_node_get_start_column(m_node)},
                       {cmark_node_get_end_line(m_node), cmark_node_get_end_column(m_node) + 1}};
}

Document::Document(const QString &text, Directives directives)
{
    const QByteArray source = text.toUtf8();
    if (directives == Directives::off) {
        m_root = parse(source);
        return;
    }
    const QList<QByteArray> lines = source.split('\n');
    const QList<DirectiveLines> found = findDirectives(lines);
    if (found.isEmpty()) {
        m_root = parse(source);
        return;
    }
    // The parser reads the text with each directive's lines blanked, so everything
    // else keeps its place; the directives then go in between the blocks around them.
    m_directiveRanges = std::make_unique<QList<SourceRange>>();
    QList<QString> sources;
    QByteArray blanked;
    blanked.reserve(source.size());
    qsizetype next = 0;
    for (const DirectiveLines &directive : found) {
        for (; next < directive.first; ++next)
            blanked += lines[next] + '\n';
        QByteArray own;
        // Each directive line leaves one line feed behind, so a directive of three lines becomes
        // three empty lines and later blocks keep their numbers.
        for (qsizetype i = directive.first; i <= directive.last; ++i) {
            own += lines[i];
            if (i < directive.last)
                own += '\n';
            blanked += '\n';
        }
        next = directive.last + 1;
        sources.append(QString::fromUtf8(own));
        // Converts to lines counted from 1 with an exclusive end column. Columns count UTF-8
        // bytes, as cmark's do, because the lines are byte arrays.
        m_directiveRanges->append(SourceRange{{int(directive.first + 1), 1},
                                              {int(directive.last + 1), int(lines[directive.last].size()) + 1}});
    }
    for (; next < lines.size(); ++next) {
        blanked += lines[next];
        if (next + 1 < lines.size())
            blanked += '\n';
    }
    m_root = parse(blanked);

    for (qsizetype i = 0; i < found.size(); ++i) {
        cmark_node *node = cmark_node_new(CMARK_NODE_CUSTOM_BLOCK);
        // cmark copies the string, so the temporary may go at the end of the statement.
        cmark_node_set_on_enter(node, sources[i].toUtf8().constData());
        // The node keeps a raw pointer into the list, so nothing may be added to the list from
        // here on.
        cmark_node_set_user_data(node, &(*m_directiveRanges)[i]);
        cmark_node *after = cmark_node_first_child(m_root);
        while (after && (cmark_node_get_type(after) == CMARK_NODE_CUSTOM_BLOCK
                         || cmark_node_get_start_line(after) <= found[i].last + 1))
            after = cmark_node_next(after);
        if (after)
            cmark_node_insert_before(after, node);
        else
            cmark_node_append_child(m_root, node);
    }
}

Document::~Document()
{
    // Frees the inserted directive nodes along with the tree; their ranges belong to
    // m_directiveRanges.
    if (m_root)
        cmark_node_free(m_root);
}

// The source is left without a tree, so its destructor frees nothing. Moving the pointer leaves
// the range list at its address, which keeps the nodes' user data valid.
Document::Document(Document &&other) noexcept
    : m_root(std::exchange(other.m_root, nullptr))
    , m_directiveRanges(std::move(other.m_directiveRanges))
{
}

Document &Document::operator=(Document &&other) noexcept
{
    // Without this test, assigning a document to itself would free the tree it is about to keep.
    if (this != &other) {
        if (m_root)
            cmark_node_free(m_root);
        m_root = std::exchange(other.m_root, nullptr);
        m_directiveRanges = std::move(other.m_directiveRanges);
    }
    return *this;
}

} // namespace Markdown
