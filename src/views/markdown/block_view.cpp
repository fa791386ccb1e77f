/*
 * Builds the widgets for one Markdown block. The constructor holds a single content widget in a
 * column, and build chooses that widget by the block's kind: simple kinds map straight to a text,
 * list, table or rule widget, while headings, quotes and code blocks are put together in methods
 * of their own. A quote makes a new BlockView for each child, so nested blocks go through the same
 * path again.
 */
#include "views/markdown/block_view.h"

#include "core/markdown/design_link.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/side_scroll.h"
#include "views/markdown/design_card.h"
#include "views/markdown/fill_p.h"
#include "views/markdown/markdown_list.h"
#include "views/markdown/markdown_styles.h"
#include "views/markdown/table_view.h"
#include "views/markdown/text_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using Color::Token;
using Markdown::Kind;

namespace {

//! The code block's surface and outline.
class CodeFrame : public QWidget
{
public:
    CodeFrame(const MarkdownStyles &styles, QWidget *parent)
        : QWidget(parent)
        , m_styles(styles)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        RoundedFrame::paint(painter, QRectF(rect()), {m_styles.colors[Token::side], m_styles.colors[Token::line], m_styles.codeRadius});
    }

private:
    // Held by reference, so the styles must outlive the frame; colours are read at painting, so a
    // repaint picks up changed ones.
    const MarkdownStyles &m_styles;
};

} // namespace

BlockView::BlockView(Markdown::Node block, DocScale scale, const MarkdownStyles &styles, QWidget *parent)
    : QWidget(parent)
    , m_scale(scale)
    , m_styles(styles)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The space above a heading is this view's top margin. The level is clamped to 1 to 6 and
    // becomes an index from 0 to 5.
    if (block.kind() == Kind::heading)
        layout->setContentsMargins(0, m_styles.at(scale).headingAbove[qBound(1, block.headingLevel(), 6) - 1], 0, 0);
    m_content = build(block);
    layout->addWidget(m_content);
}

QWidget *BlockView::build(Markdown::Node block)
{
    const MarkdownScaleStyle &scale = m_styles.at(m_scale);
    switch (block.kind()) {
    case Kind::heading:
        return heading(block);
    case Kind::paragraph:
        // Tested before the text is rendered: a paragraph that yields a design link becomes a card
        // in place of text.
        if (const std::optional<QUrl> design = DesignLink::link(block))
            return new DesignCard(*design, m_styles, this);
        return textView(Inline::render(block, m_styles),
                        {scale.paragraph, scale.paragraphColor, scale.lineSpacing, true, {}}, m_scale, this);
    case Kind::list: {
        return new MarkdownList(block.children(), block.listStart(), m_scale, m_styles, this);
    }
    case Kind::blockQuote:
        return quote(block);
    case Kind::codeBlock:
        return codeBlock(block);
    case Kind::table:
        return new TableView(block, m_scale, m_styles, this);
    case Kind::thematicBreak: {
        auto *rule = new Fill(m_styles.colors[Token::line], 0, this);
        rule->setFixedHeight(m_styles.rule);
        return rule;
    }
    case Kind::htmlBlock: {
        QString html = block.literal();
        // The final line break ends the block's last line and would show as an empty line below
        // it.
        if (html.endsWith(u'\n'))
            html.chop(1);
        return textView({{html, {}}}, {m_styles.html, m_styles.secondary, 0, true, {}}, m_scale, this);
    }
    // A kind without a widget of its own still appears, as its CommonMark source, so no content is
    // dropped.
    default: {
        QString source = block.commonMark();
        while (source.endsWith(u'\n'))
            source.chop(1);
        return textView({{source, {}}}, {m_styles.fallback, m_styles.colors[Token::ink], 0, true, {}}, m_scale, this);
    }
    }
}

QWidget *BlockView::heading(Markdown::Node block)
{
    const MarkdownScaleStyle &scale = m_styles.at(m_scale);
    // Clamped as in the constructor, so that level - 1 stays a valid index into the heading
    // styles.
    const int level = qBound(1, block.headingLevel(), 6);
    auto *box = new QWidget(this);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_styles.headingSpacing);
    column->addWidget(textView(Inline::render(block, m_styles),
                               {scale.heading[level - 1], m_styles.colors[Token::ink], 0, true, {}}, m_scale, box));
    // The rule needs both a scale that asks for it and a heading of level 1 or 2.
    if (scale.headingRule && level <= 2) {
        auto *rule = new Fill(m_styles.colors[Token::line], 0, box);
        rule->setFixedHeight(m_styles.rule);
        column->addWidget(rule);
    }
    return box;
}

QWidget *BlockView::quote(Markdown::Node block)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(m_styles.quoteSpacing);
    auto *bar = new Fill(m_styles.secondaryFill, m_styles.quoteBarRadius, box);
    // With its width fixed and its height free, the bar runs along the full height of the quoted
    // blocks.
    bar->setFixedWidth(m_styles.quoteBar);
    row->addWidget(bar);
    auto *column = new QVBoxLayout;
    column->setSpacing(m_styles.quoteBlockSpacing);
    // A quote inside a quote comes back here through its own BlockView and so gets a second bar,
    // inset from the first.
    for (const Markdown::Node &child : block.children())
        column->addWidget(new BlockView(child, m_scale, m_styles, box));
    // The stretch gives the blocks the width left beside the bar.
    row->addLayout(column, 1);
    return box;
}

QWidget *BlockView::codeBlock(Markdown::Node block)
{
    const MarkdownScaleStyle &scale = m_styles.at(m_scale);
    QString code = block.literal();
    // Removes a single line break, so blank lines that belong to the end of the code are kept.
    if (code.endsWith(u'\n'))
        code.chop(1);
    auto *frame = new CodeFrame(m_styles, this);
    auto *layout = new QVBoxLayout(frame);
    // Leaves a point free on each side, so the scrolling child doesn't cover the outline that
    // CodeFrame paints.
    layout->setContentsMargins(1, 1, 1, 1);
    // The layout margin already supplies 1 of the inset: for a code inset of 12 the text adds 11,
    // which puts it 12 from the frame's edge.
    const int inset = m_styles.codeInset - 1;
    QWidget *text = textView({{code, {}}}, {scale.code, m_styles.colors[Token::ink], 0, false, {inset, inset, inset, inset}},
                             m_scale);
    // Long code lines scroll sideways within the frame, which itself stays at the width of the
    // page.
    layout->addWidget(new SideScroll(text, m_styles.colors[Token::side], m_styles.fadeWidth, frame));
    return frame;
}
