#pragma once

#include "core/rows/file_rows.h"

#include <QWidget>

class HomePanel;
class HomeText;
class ProjectRefresh;
class QVBoxLayout;
struct HomeContext;

//! The UX document's state: the version in force, a waiting draft, a sentence on what
//! that means and the document's "## " headings; "Open" opens it. Shown only while the
//! file "ux" is markdown with versions (see qualifies()); follows its versions.
class DesignUxCard : public QWidget
{
    Q_OBJECT
public:
    explicit DesignUxCard(const HomeContext &context, QWidget *parent = nullptr);

    //! True when the project has a markdown "ux" with at least one version.
    static bool qualifies(const HomeContext &context);

    void setCrState(const QString &crState);
    QString versionText() const;
    //! "→ v<n> draft", empty when not revising.
    QString badgeText() const;
    QString sentence() const;
    QStringList headings() const;

private:
    void refresh();
    QString words(const Version &current, const std::optional<Version> &draft, bool revising) const;

    const HomeContext &m_context;
    QString m_crState = QStringLiteral("approved_now");
    HomeText *m_version;
    HomeText *m_badge;
    HomeText *m_sentence;
    QVBoxLayout *m_headings;
    ProjectRefresh *m_refresh;
};
