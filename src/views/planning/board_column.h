#pragma once

#include <QWidget>

#include <functional>

class BoardCardDelegate;
class BoardColumnModel;
class QListView;
struct BoardStyle;

//! One status column of the board: a header with the status's dot, title, card count
//! and points, then its cards, which scroll. It takes dropped text and lights up while
//! a drag is over it.
class BoardColumn : public QWidget
{
    Q_OBJECT
public:
    //! Decides a drop of \a texts on the column: true when taken.
    using Drop = std::function<bool(const QStringList &texts)>;

    //! The column of \a status, a StoryStatus::Value.
    BoardColumn(const BoardStyle &style, int status, Drop drop, QWidget *parent = nullptr);

    BoardColumnModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    bool isDragOver() const { return m_over; }

Q_SIGNALS:
    //! A card was clicked: its story's file id.
    void openRequested(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setOver(bool over);
    int headerHeight() const;

    const BoardStyle &m_style;
    int m_status; //!< a StoryStatus::Value
    Drop m_drop;
    BoardColumnModel *m_model;
    BoardCardDelegate *m_delegate;
    QListView *m_list;
    bool m_over = false;
};
