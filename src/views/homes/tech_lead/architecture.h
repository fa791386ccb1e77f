#pragma once

#include "core/homes/tech_lead_rules.h"

#include <QWidget>

class ProjectRefresh;
class ProportionalColumns;
class QVBoxLayout;

namespace Homes {
class Panel;
class Text;
struct Context;
} // namespace Homes

namespace Homes::TechLead {

//! "Architecture": the approved base version of the architecture document, the draft
//! waiting on top of it and the bullets that draft adds, and the sections and ADRs of
//! the draft (else of the base), the two lists side by side while split. Its link opens
//! the document. Nothing shows without an architecture document with a version.
class Architecture : public QWidget
{
    Q_OBJECT
public:
    explicit Architecture(const Context &context, QWidget *parent = nullptr);

    void setSplit(bool split);
    bool isSplit() const { return m_split; }
    const std::optional<Homes::ArchitectureState> &state() const { return m_state; }
    //! The texts of the version line: the base, the draft marker (empty without a draft)
    //! and the note at the right.
    QStringList versionLine() const;
    //! The lists' layout; null while nothing shows.
    ProportionalColumns *lists() const { return m_lists; }

private:
    void refresh();
    QWidget *content(const Homes::ArchitectureState &state);
    QWidget *changeBox(const Homes::ArchitectureState &state);
    QWidget *column(const QString &title, const QList<QWidget *> &rows);

    const Context &m_context;
    bool m_split = false;
    std::optional<Homes::ArchitectureState> m_state;
    QString m_hint;
    Panel *m_panel = nullptr;
    ProportionalColumns *m_lists = nullptr;
    QList<Text *> m_versionLine;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::TechLead
