#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

class FirstFit;
class ProjectRefresh;

namespace Homes {

class PulseTile;
struct Context;

//! The tiles at the top of every role home: what ships next (the next release, else
//! the next milestone), how the work stands (the running sprint, else the backlog,
//! else the project's phase, else nothing), what is blocked and the open high risks.
//! One row when every tile fits at its natural width, else a grid of two columns.
//! Follows the store once per event-loop turn; tiles are kept by kind.
class Pulse : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { release, milestone, sprint, backlog, phase, blockers, risks };

    Pulse(const Context &context, QWidget *parent = nullptr);

    QList<Kind> kinds() const { return m_kinds; }
    PulseTile *tile(Kind kind) const { return m_tiles.value(kind); }
    //! 0: one row; 1: the grid; at the present width.
    int arrangement() const;

private:
    void refresh();
    void arrange();

    const Context &m_context;
    QList<Kind> m_kinds;
    QHash<Kind, PulseTile *> m_tiles;
    //! What each tile's lines show, in words, as made.
    QHash<Kind, QStringList> m_shown;
    FirstFit *m_layout = nullptr;
    ProjectRefresh *m_refresh;
};

} // namespace Homes
