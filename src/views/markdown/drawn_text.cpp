/*
 * Lays formatted runs out in a QTextDocument and paints it directly, handling selection, links,
 * keys and accessibility itself. Layout is lazy: painting and mouse hit testing first call layOut
 * for the current width, while heightForWidth may lay out for another one and caches heights until
 * the contents change. One cursor, m_selection, holds either the selected text or the link reached
 * with Tab; m_linkFocused tells which and must be set before setSelection is called. Mouse,
 * keyboard and assistive tools all change the selection through setSelection, which repaints and
 * announces it.
 */
#include "views/markdown/drawn_text.h"

#include "core/markdown/links.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// Equals neither a widget width nor the -1 of unwrapped text, so the next layOut call cannot take
// the old layout for a current one.
constexpr int notLaidOut = std::numeric_limits<int>::min();

//! Where the links of \a document lie: one cursor over each run of the same address.
QList<QTextCursor> links(QTextDocument *document)
{
    QList<QTextCursor> found;
    // The address of the link fragment just before, or empty after plain text or at a block's
    // start. When it is not empty, found has an entry to extend.
    QString last;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().isAnchor() ? fragment.charFormat().anchorHref() : QString();
            if (href.isEmpty()) {
                last.clear();
                continue;
            }
            // A link with mixed formatting comes as several fragments. Those that adjoin and share
            // an address become one cursor: 4 to 8 followed by 8 to 12 gives 4 to 12, a single Tab
            // stop.
            if (href == last && found.last().position() == fragment.position()) {
                found.last().setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
                continue;
            }
            QTextCursor link(document);
            link.setPosition(fragment.position());
            link.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            found.append(link);
            last = href;
        }
        // Links are not joined across blocks, even when the address is the same.
        last.clear();
    }
    return found;
}

//! Text with the selection assistive tools read and set.
class DrawnTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DrawnTextAccessible(DrawnText *text)
        : QAccessibleWidget(text, QAccessible::StaticText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Qt asks for the text interface by type; without this answer assistive tools would see a
        // plain widget with no text to select.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text kind) const override
    {
        // The whole text serves as the name unless the widget was given one of its own.
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty())
            return drawn()->toPlainText();
        return QAccessibleWidget::text(kind);
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        // A link focused with Tab is reported as a selection too, since it lives in the same
        // cursor. With nothing selected both ends stay 0.
        const QTextCursor cursor = selected();
        if (index == 0 && cursor.hasSelection()) {
            *start = cursor.selectionStart();
            *end = cursor.selectionEnd();
        }
    }
    int selectionCount() const override { return selected().hasSelection() ? 1 : 0; }
    void addSelection(int start, int end) override { drawn()->select(start, end); }
    void removeSelection(int) override { drawn()->select(0, 0); }
    void setSelection(int, int start, int end) override { drawn()->select(start, end); }
    int cursorPosition() const override { return selected().position(); }
    void setCursorPosition(int position) override { drawn()->select(position, position); }
    QString text(int start, int end) const override { return drawn()->toPlainText().mid(start, end - start); }
    // The document counts its closing paragraph separator as a character: "abc" counts 4, and 3 is
    // reported.
    int characterCount() const override { return drawn()->document()->characterCount() - 1; }

    QRect characterRect(int offset) const override
    {
        const QTextBlock block = drawn()->document()->findBlock(offset);
        const QTextLayout *layout = block.layout();
        if (!layout)
            return {};
        // Line layout counts from the start of the block: offset 12 in a block that starts at 10
        // is character 2.
        const int inBlock = offset - block.position();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (!line.isValid())
            return {};
        const qreal x = line.cursorToX(inBlock);
        const qreal next = line.cursorToX(inBlock + 1);
        const QPointF at = layout->position() + drawn()->contentsRect().topLeft();
        // The width is the distance to the next cursor position, but at least 1, so that the end
        // of a line, where both positions coincide, still has a visible rectangle.
        const QRect local = QRectF(at.x() + x, at.y() + line.y(), qMax<qreal>(1, next - x), line.height()).toRect();
        return QRect(drawn()->mapToGlobal(local.topLeft()), local.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        const QPoint local = drawn()->mapFromGlobal(point) - drawn()->contentsRect().topLeft();
        // An exact hit gives -1 away from the text, unlike positionAt, which settles for the
        // nearest character.
        return drawn()->document()->documentLayout()->hitTest(local, Qt::ExactHit);
    }

    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *start, int *end) const override
    {
        *start = *end = offset;
        return {};
    }

private:
    DrawnText *drawn() const { return static_cast<DrawnText *>(widget()); }
    QTextCursor selected() const { return drawn()->selection(); }
};

QAccessibleInterface *accessibleText(const QString &key, QObject *object)
{
    // Returning null for other class names lets Qt go on to its other factories. The cast below
    // relies on this name check.
    if (key == QLatin1String("DrawnText") && object && object->isWidgetType())
        return new DrawnTextAccessible(static_cast<DrawnText *>(object));
    return nullptr;
}

} // namespace

DrawnText::DrawnText(const Inline::Runs &runs, const TextLook &look, QWidget *parent)
    : QWidget(parent)
    , m_document(new QTextDocument(this))
    , m_wrap(look.wrap)
    , m_insets(look.insets)
{
    // A static initialiser, so the factory is installed once, with the first DrawnText, however
    // many are built.
    static const bool accessible = (QAccessible::installFactory(accessibleText), true);
    Q_UNUSED(accessible);
    setContentsMargins(m_insets);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
    setCursor(Qt::IBeamCursor);
    // Unwrapped text has just one right size, its hint; wrapped text may be narrowed and grows in
    // height instead.
    const QSizePolicy::Policy grows = m_wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed;
    QSizePolicy policy(grows, grows);
    policy.setHeightForWidth(m_wrap);
    setSizePolicy(policy);

    m_natural = look.write(m_document, runs);
    // On one line per paragraph now: as high as it will be at its natural width.
    m_heights.insert(m_wrap ? m_natural : -1,
                     int(std::ceil(m_document->size().height())) + m_insets.top() + m_insets.bottom());
    // A cursor at the start of this document rather than a null one, so later code can read its
    // position and extend it.
    m_selection = QTextCursor(m_document);
    // Connected after the text is written, so the first fill does not trigger it. Any later change
    // makes the cached heights and the current layout stale; both are dropped before the parent
    // layout is told to measure again.
    connect(m_document, &QTextDocument::contentsChanged, this, [this] {
        m_heights.clear();
        m_laidOut = notLaidOut;
        updateGeometry();
        update();
    });
}

DrawnText::~DrawnText() = default;

QString DrawnText::toPlainText() const
{
    return m_document->toPlainText();
}

QString DrawnText::selectedText() const
{
    // A focused link sits in m_selection but is not text the user selected, so there is nothing to
    // copy.
    if (m_linkFocused)
        return {};
    // QTextCursor separates paragraphs and lines with Unicode separators; other applications
    // expect newlines.
    return m_selection.selectedText().replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
}

void DrawnText::select(int start, int end)
{
    // The last valid cursor position, after the final character. Both ends are clamped to it: in
    // "abc", select(2, 50) selects from 2 to 3. Equal ends clear the selection.
    const int last = m_document->characterCount() - 1;
    QTextCursor selection(m_document);
    selection.setPosition(std::clamp(start, 0, last));
    selection.setPosition(std::clamp(end, 0, last), QTextCursor::KeepAnchor);
    m_linkFocused = false;
    setSelection(selection);
}

QString DrawnText::anchorAt(const QPoint &point) const
{
    // The last layout may have been for a width that was only being measured, and hit testing
    // against it would find the wrong link.
    layOut(width());
    return m_document->documentLayout()->anchorAt(point - contentsRect().topLeft());
}

void DrawnText::layOut(int width) const
{
    // Unwrapped text has the same layout at every width, so all widths share the key -1.
    const int laidOut = m_wrap ? width : -1;
    if (laidOut == m_laidOut)
        return;
    m_laidOut = laidOut;
    // At least 1, because a widget narrower than its insets would give a negative width, which Qt
    // takes as no limit, and the text would stop wrapping.
    m_document->setTextWidth(m_wrap ? qMax(1, width - m_insets.left() - m_insets.right()) : -1);
}

int DrawnText::heightForWidth(int width) const
{
    // A known height is returned without touching the layout, so repeated questions from the
    // parent layout stay cheap.
    const auto known = m_heights.constFind(m_wrap ? width : -1);
    if (known != m_heights.cend())
        return *known;
    layOut(width);
    // Rounded up so that the last line is not cut: a text height of 50.3 with insets of 4 above
    // and below gives 51 + 8 = 59.
    const int height = int(std::ceil(m_document->size().height())) + m_insets.top() + m_insets.bottom();
    m_heights.insert(m_wrap ? width : -1, height);
    return height;
}

QSize DrawnText::sizeHint() const
{
    return {m_natural, heightForWidth(m_natural)};
}

QSize DrawnText::minimumSizeHint() const
{
    if (!m_wrap)
        return sizeHint();
    // The width may shrink to the insets alone, since the text wraps; the height stays that of the
    // natural width, the least the text needs.
    return {m_insets.left() + m_insets.right(), heightForWidth(m_natural)};
}

int DrawnText::positionAt(const QPoint &point) const
{
    layOut(width());
    const int position = m_document->documentLayout()->hitTest(point - contentsRect().topLeft(), Qt::FuzzyHit);
    // With no hit at all, the position falls back to the end of the text.
    return position < 0 ? m_document->characterCount() - 1 : position;
}

void DrawnText::setSelection(const QTextCursor &selection)
{
    // Cursors compare equal when their positions match, whatever their anchors, so the anchor is
    // checked as well. Otherwise a selection changed only at its fixed end would be missed.
    if (selection == m_selection && selection.anchor() == m_selection.anchor())
        return;
    m_selection = selection;
    update();
    if (QAccessible::isActive()) {
        QAccessibleTextSelectionEvent event(this, m_selection.selectionStart(), m_selection.selectionEnd());
        event.setCursorPosition(m_selection.position());
        QAccessible::updateAccessibility(&event);
    }
}

void DrawnText::copy() const
{
    const QString text = selectedText();
    // With nothing selected the clipboard keeps what it had.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void DrawnText::follow(const QString &href) const
{
    const QUrl url(href);
    if (Markdown::opens(url))
        QDesktopServices::openUrl(url);
}

bool DrawnText::event(QEvent *event)
{
    // The copy keys belong to the text while it has focus, whatever shortcut the window has.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Accepting the override makes Qt send the key to keyPressEvent instead of triggering a
        // shortcut.
        if (key == QKeySequence::Copy || key == QKeySequence::SelectAll) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void DrawnText::paintEvent(QPaintEvent *event)
{
    layOut(width());
    QPainter painter(this);
    const QPoint origin = contentsRect().topLeft();
    // From here on coordinates are the document's, which start inside the insets; the clip is
    // moved back by the same offset to match.
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Insets stay clear, as around an editor's viewport.
    context.clip = QRectF(event->rect().intersected(contentsRect()).translated(-origin));
    if (m_selection.hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = m_selection;
        // A focused link gets a dotted outline and keeps its colours; selected text gets the
        // highlight, in its inactive shade while the widget lacks focus.
        if (m_linkFocused) {
            selection.format.setProperty(QTextFormat::OutlinePen, QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        } else {
            const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
            selection.format.setBackground(palette().brush(group, QPalette::Highlight));
            selection.format.setForeground(palette().brush(group, QPalette::HighlightedText));
        }
        context.selections.append(selection);
    }
    painter.setClipRect(context.clip);
    m_document->documentLayout()->draw(&painter, context);
}

void DrawnText::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    // Only remembered here. The link is followed on release, once it is clear that the press was
    // not the start of a drag.
    m_pressedLink = anchorAt(point);
    m_dragging = true;
    m_linkFocused = false;
    QTextCursor cursor(m_document);
    // Shift keeps the old anchor: with the anchor at 3, a Shift-click at 9 selects 3 to 9. Without
    // Shift, anchor and position both move to the click.
    if (event->modifiers() & Qt::ShiftModifier && !m_selection.isNull())
        cursor.setPosition(m_selection.anchor());
    cursor.setPosition(positionAt(point), event->modifiers() & Qt::ShiftModifier ? QTextCursor::KeepAnchor
                                                                                   : QTextCursor::MoveAnchor);
    setSelection(cursor);
}

void DrawnText::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_dragging && event->buttons() & Qt::LeftButton) {
        QTextCursor cursor = m_selection;
        cursor.setPosition(positionAt(point), QTextCursor::KeepAnchor);
        setSelection(cursor);
        // Once a drag has selected something, releasing over the link must not follow it, even if
        // the selection has shrunk to nothing again.
        if (cursor.hasSelection())
            m_pressedLink.clear();
    }
    // Mouse tracking delivers moves without a pressed button too, so the pointer shape follows the
    // links while hovering.
    setCursor(anchorAt(point).isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
}

void DrawnText::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Platforms with a separate selection clipboard get the text as soon as it is selected; the
    // ordinary clipboard is left alone.
    if (m_selection.hasSelection() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
    const QString link = m_pressedLink;
    m_pressedLink.clear();
    // A click counts only if it ends on the address it began on, with nothing selected.
    if (!link.isEmpty() && !m_selection.hasSelection() && anchorAt(event->position().toPoint()) == link)
        follow(link);
}

void DrawnText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    QTextCursor word(m_document);
    word.setPosition(positionAt(event->position().toPoint()));
    word.select(QTextCursor::WordUnderCursor);
    m_linkFocused = false;
    // The release that ends the double click then finds no link to follow. m_dragging stays false,
    // so moving before that release does not change the selected word.
    m_pressedLink.clear();
    setSelection(word);
}

void DrawnText::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy) {
        copy();
    } else if (event == QKeySequence::SelectAll) {
        select(0, m_document->characterCount() - 1);
    } else if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_linkFocused) {
        const QTextCursor link = m_selection;
        // charFormat() describes the character before the cursor's position. Tab focus puts the
        // position at the link's end, so this is the link's own format.
        follow(link.charFormat().anchorHref());
    } else {
        QWidget::keyPressEvent(event);
    }
}

void DrawnText::contextMenuEvent(QContextMenuEvent *event)
{
    const QString link = anchorAt(event->pos());
    QMenu menu(this);
    QAction *copyText = menu.addAction(tr("&Copy"), this, &DrawnText::copy);
    copyText->setShortcut(QKeySequence::Copy);
    copyText->setEnabled(!selectedText().isEmpty());
    if (!link.isEmpty())
        menu.addAction(tr("Copy &Link Location"), this, [link] { QGuiApplication::clipboard()->setText(link); });
    menu.addSeparator();
    QAction *all = menu.addAction(tr("Select All"), this, [this] { select(0, m_document->characterCount() - 1); });
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

bool DrawnText::focusNextPrevChild(bool next)
{
    // With focus, Tab goes from link to link before it leaves the text.
    if (hasFocus()) {
        const QList<QTextCursor> all = links(m_document);
        // The search goes on from the focused link, or from the end of the text that Tab or
        // Shift+Tab enters by. With links at 5 to 9 and 20 to 25, Tab starts at 0 and finds the
        // first, goes on from 9 to the second, and from 25 finds none, so focus leaves.
        const int from = m_linkFocused ? (next ? m_selection.selectionEnd() : m_selection.selectionStart())
                                       : (next ? 0 : m_document->characterCount());
        const QTextCursor *target = nullptr;
        for (const QTextCursor &link : all) {
            if (next && link.selectionStart() >= from) {
                target = &link;
                break;
            }
            // No break here: links come in document order, so the last match is the nearest one
            // before the starting point.
            if (!next && link.selectionEnd() <= from)
                target = &link;
        }
        if (target) {
            m_linkFocused = true;
            QTextCursor cursor(m_document);
            cursor.setPosition(target->selectionStart());
            cursor.setPosition(target->selectionEnd(), QTextCursor::KeepAnchor);
            // Resetting to a null cursor makes setSelection see a change even if the link's text
            // was already selected, so the highlight is repainted as an outline.
            m_selection = QTextCursor();
            setSelection(cursor);
            return true;
        }
        // No link is left in this direction, so the outline is removed before focus moves on.
        if (m_linkFocused) {
            m_linkFocused = false;
            setSelection(QTextCursor(m_document));
        }
    }
    return QWidget::focusNextPrevChild(next);
}
