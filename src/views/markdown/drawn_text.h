#pragma once

#include "views/markdown/text_look.h"

#include <QHash>
#include <QTextCursor>
#include <QWidget>

class QTextDocument;

//! Rendered inline text drawn straight from its text document, with no editor behind
//! it, so that a screen of replies is quick to build. Like InlineText: selectable with
//! the mouse (a double click takes a word) and copied with the copy keys or its menu;
//! its links followed by a click (only those Markdown::opens allows, in the desktop's
//! default application), and, once it has focus, reached with Tab and followed with
//! Enter; as high as its text is at the width it gets; transparent.
class DrawnText : public QWidget
{
    Q_OBJECT
public:
    DrawnText(const Inline::Runs &runs, const TextLook &look, QWidget *parent = nullptr);
    ~DrawnText() override;

    QTextDocument *document() const { return m_document; }
    QString toPlainText() const;
    QString selectedText() const;
    //! The selection, or the link reached with Tab; where the text was last pressed.
    const QTextCursor &selection() const { return m_selection; }
    //! Selects the characters from \a start up to \a end.
    void select(int start, int end);
    //! The address of the link under \a point (in the widget), or empty.
    QString anchorAt(const QPoint &point) const;
    //! Its width on one line, insets included.
    int naturalWidth() const { return m_natural; }

    bool hasHeightForWidth() const override { return m_wrap; }
    int heightForWidth(int width) const override;
    //! Its natural width, and its height at it.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    //! Lays the document out for the widget width \a width, unless it is already.
    void layOut(int width) const;
    //! The character position nearest \a point.
    int positionAt(const QPoint &point) const;
    void setSelection(const QTextCursor &selection);
    void copy() const;
    void follow(const QString &href) const;

    QTextDocument *m_document;
    bool m_wrap;
    QMargins m_insets;
    int m_natural = 0;
    mutable int m_laidOut = -1;                  //!< the width laid out for; -1: unwrapped
    mutable QHash<int, int> m_heights;           //!< by widget width
    QTextCursor m_selection;                     //!< the selected text, or a keyboard-focused link
    bool m_linkFocused = false;
    QString m_pressedLink;
    bool m_dragging = false;
};
