#pragma once

#include <QWidget>

class ProjectRefresh;

namespace Homes {
struct Context;
} // namespace Homes

namespace Homes::Delivery {

//! A block of the delivery home that rebuilds its content from the store: at once, then
//! once per event-loop turn after the files, versions and facts changed, or (when asked)
//! the risks alone. It shows while the home wants it and it has something to show; while the
//! home does not want it, it builds nothing.
class Block : public QWidget
{
    Q_OBJECT
public:
    //! Rebuilds the content now.
    void refresh();
    //! Whether the home shows this panel at this point of the project; true at first.
    void setWanted(bool wanted);
    //! Null while hidden.
    QWidget *content() const { return m_content; }

protected:
    enum class Follows { documents, risks };
    Block(const Context &context, Follows follows, QWidget *parent);
    //! The content for the store as it is now; null when there is nothing to show.
    virtual QWidget *build() = 0;
    void schedule();

    const Context &m_context;

private:
    void updateVisibility();

    QWidget *m_content = nullptr;
    bool m_wanted = true;
    bool m_stale = false;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::Delivery
