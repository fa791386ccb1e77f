/*
 * Flattens a tree of inline nodes into a list of formatted runs. render and piece call each other
 * down the tree: a leaf returns a single run, while a span renders its children first and then
 * lays its own format over every run they gave. Nesting thus survives only as merged formats, with
 * the outermost span applied last.
 */
#include "views/markdown/inline.h"

#include "core/markdown/links.h"
#include "views/markdown/markdown_styles.h"

#include <QUrl>

using Color::Token;
using Markdown::Kind;

namespace Inline {

namespace {

//! Lays \a over on every run: what it sets replaces what the run had.
Runs overlay(Runs runs, const QTextCharFormat &over)
{
    // merge replaces only the properties that over sets, so emphasis around strong text gives runs
    // both italic and bold.
    for (Run &run : runs)
        run.format.merge(over);
    return runs;
}

} // namespace

Runs render(Markdown::Node node, const MarkdownStyles &styles)
{
    Runs runs;
    for (const Markdown::Node &child : node.children())
        runs += piece(child, styles);
    return runs;
}

Runs piece(Markdown::Node node, const MarkdownStyles &styles)
{
    QTextCharFormat format;
    switch (node.kind()) {
    case Kind::text:
    case Kind::htmlInline:
        return {{node.literal(), {}}};
    case Kind::softBreak:
        return {{QStringLiteral(" "), {}}};
    case Kind::lineBreak:
        return {{QString(QChar::LineSeparator), {}}};
    case Kind::code:
        format.setFontFamilies({styles.doc.code.family()});
        format.setFontFixedPitch(true);
        format.setBackground(styles.colors[Token::hover]);
        format.setForeground(styles.colors[Token::ink]);
        return {{node.literal(), format}};
    case Kind::emphasis:
        format.setFontItalic(true);
        return overlay(render(node, styles), format);
    case Kind::strong:
        format.setFontWeight(QFont::Bold);
        format.setForeground(styles.colors[Token::ink]);
        return overlay(render(node, styles), format);
    case Kind::strikethrough:
        format.setFontStrikeOut(true);
        return overlay(render(node, styles), format);
    case Kind::link: {
        const std::optional<QString> destination = node.destination();
        // Strict parsing makes a malformed address an invalid URL instead of quietly correcting
        // it.
        const QUrl url(destination.value_or(QString()), QUrl::StrictMode);
        if (!destination || !Markdown::opens(url))
            return render(node, styles);
        format.setAnchor(true);
        format.setAnchorHref(url.toString(QUrl::FullyEncoded));
        format.setForeground(styles.colors[Token::brandText]);
        return overlay(render(node, styles), format);
    }
    case Kind::image: {
        const QString alt = node.plainText();
        return {{u'[' + (alt.isEmpty() ? QStringLiteral("image") : alt) + u']', {}}};
    }
    // Kinds not listed add no format of their own but keep the text of their children; without
    // children they give no runs.
    default:
        return render(node, styles);
    }
}

} // namespace Inline
