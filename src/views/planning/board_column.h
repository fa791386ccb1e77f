#pragma once

#include <QWidget>

#include <functional>

class BoardCardDelegate;
class BoardColumnModel;
class QListView;
struct BoardStyle;

//! One status column of the board: a header with the status's dot, title, card count
//! and points, then all its cards, as high as they need; the page around scrolls. It
//! takes dropped text and lights up while a drag is over it. A focused card asks to
//! move to the next or previous column with Ctrl+Right and Ctrl+Left, and its menu
//! (right click, the Menu key, Shift+F10) offers every status. While the keyboard is on
//! the column its current card wears the focus ring; a column without cards is no Tab stop.
class BoardColumn : public QWidget
{
    Q_OBJECT
public:
    //! Decides a drop of \a texts on the column: true when taken.
    using Drop = std::function<bool(const QStringList &texts)>;

    //! The column of \a status, a StoryStatus::Value.
    BoardColumn(const BoardStyle &style, int status, Drop drop, QWidget *parent = nullptr);

    int status() const { return m_status; }
    BoardColumnModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    bool isDragOver() const { return m_over; }
    //! Whether the column has the focus, and the keyboard put it there.
    bool showsFocus() const;

Q_SIGNALS:
    //! A card was clicked: its story's file id.
    void openRequested(const QString &fileId);
    //! The card of \a fileId asks to move to \a status, a StoryStatus::Value.
    void moveRequested(const QString &fileId, int status);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setOver(bool over);
    void setKeyboardFocus(bool on);
    int headerHeight() const;
    //! Makes the list as high as its cards, or the empty drop area without any.
    void fitList();
    //! The menu of the card in \a row, at \a where in global coordinates.
    void showMenu(int row, const QPoint &where);

    const BoardStyle &m_style;
    int m_status; //!< a StoryStatus::Value
    Drop m_drop;
    BoardColumnModel *m_model;
    BoardCardDelegate *m_delegate;
    QListView *m_list;
    bool m_over = false;
    bool m_keyboardFocus = false;
};
