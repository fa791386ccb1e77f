#pragma once

#include <QStyledItemDelegate>
#include <QWidget>

class DeskState;
class QLabel;
class QListView;
class TimelineModel;
struct ExplorerStyle;

//! Draws one version: its mark, label, note (only with room for it) and day.
class TimelineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TimelineDelegate(const ExplorerStyle &style, QObject *parent = nullptr);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    //! The room a row \a width wide leaves for the note beside a day of \a dayWidth;
    //! 0 when it is less than the note needs, and the note is left out.
    static int noteWidth(const ExplorerStyle &style, int width, int dayWidth);

private:
    const ExplorerStyle &m_style;
};

//! The versions of the open file at the foot of the explorer, newest first; a click
//! shows that version in the editor. Hidden while the active tab is no file with versions.
class Timeline : public QWidget
{
    Q_OBJECT

public:
    Timeline(DeskState &desk, const ExplorerStyle &style, QWidget *parent = nullptr);

    TimelineModel &model() const { return *m_model; }
    QListView *list() const { return m_list; }
    //! Takes the look of the style again, after it changed.
    void restyle();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    const ExplorerStyle &m_style;
    TimelineModel *m_model;
    QLabel *m_title;
    QLabel *m_file;
    QListView *m_list;
};
