#pragma once

#include "core/rows/planning_rows.h"

#include <QWidget>

namespace Homes {
struct Context;
} // namespace Homes

namespace Homes::Delivery {

//! "Shipped": the latest four released releases as a timeline of green checks, each
//! with its date, stories, points and note; "All releases" once there are more. Every
//! release gets its own row, also when two names differ only in letter case. Nothing
//! while none has shipped.
class ShippedPanel : public QWidget
{
    Q_OBJECT
public:
    explicit ShippedPanel(const Context &context, QWidget *parent = nullptr);

    //! Newest first, as the lifecycle gives them.
    void setShipped(const QList<ReleaseRow> &shipped);
    //! Null while nothing has shipped.
    QWidget *content() const { return m_content; }

private:
    const Context &m_context;
    QWidget *m_content = nullptr;
};

} // namespace Homes::Delivery
