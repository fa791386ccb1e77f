#pragma once

#include "core/rows/file_rows.h"

#include <QWidget>

class ProjectRefresh;
class QVBoxLayout;

namespace Homes {
class Panel;
class Text;
struct Context;
} // namespace Homes

namespace Homes::Designer {

//! The UX document's state: the version in force, a waiting draft, a sentence on what
//! that means and the document's "## " headings; "Open" opens it. Shown only while the
//! file "ux" is markdown with versions (see qualifies()); follows its versions.
class UxCard : public QWidget
{
    Q_OBJECT
public:
    explicit UxCard(const Context &context, QWidget *parent = nullptr);

    //! True when the project has a markdown "ux" with at least one version.
    static bool qualifies(const Context &context);

    void setCrState(const QString &crState);
    QString versionText() const;
    //! "→ v<n> draft", empty when not revising.
    QString badgeText() const;
    QString sentence() const;
    QStringList headings() const;

private:
    void refresh();
    QString words(const Version &current, const std::optional<Version> &draft, bool revising) const;

    const Context &m_context;
    QString m_crState = QStringLiteral("approved_now");
    Text *m_version;
    Text *m_badge;
    Text *m_sentence;
    QVBoxLayout *m_headings;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::Designer
