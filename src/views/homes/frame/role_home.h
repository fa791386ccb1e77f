#pragma once

#include "core/account/roles.h"
#include "views/homes/frame/home_context.h"

#include <QWidget>

class SteadyScrollArea;
class QVBoxLayout;

namespace Homes {

class ActivityFeed;
class Panel;
class Pulse;

//! The project's home page for the member's roles: the project's name and description
//! (with a read-only tag for members who may not edit), the pulse tiles, one block of
//! sections per lens of the member's roles and, for delivery and DevOps members, the
//! live activity. A column of at most 1080 centred in a scroll area.
class RoleHome : public QWidget
{
    Q_OBJECT
public:
    RoleHome(Context context, QWidget *parent = nullptr);

    //! The sections of a lens. The role homes of their own stand here later.
    QWidget *sections(Role lens);

    QList<Role> lenses() const { return m_lenses; }
    Pulse *pulse() const { return m_pulse; }
    //! Null without the activity panel.
    ActivityFeed *activity() const { return m_activity; }
    bool showsReadOnlyTag() const;
    //! The side padding in use: 32 from 768 wide on, else 20.
    int sidePadding() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildLensRule(const QString &title);

    Context m_context;
    QList<Role> m_lenses;
    SteadyScrollArea *m_scroll;
    QWidget *m_column;
    QVBoxLayout *m_stack;
    QWidget *m_tag = nullptr;
    Pulse *m_pulse;
    ActivityFeed *m_activity = nullptr;
};

} // namespace Homes
