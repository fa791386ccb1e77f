#pragma once

#include "desktop/version_bar_state.h"

#include <QWidget>

class DeskState;
class PushButton;
class QHBoxLayout;
class SegmentButton;
struct DeskStyles;
struct Styles;

//! The crumbs of a path, shortened to what fits: the whole chain, then "…" and the last
//! two names, then "…" and the last name, then the last name cut in the middle, and
//! nothing below the path's minimum width.
class CrumbPath : public QWidget
{
    Q_OBJECT
public:
    CrumbPath(const DeskStyles &styles, QWidget *parent = nullptr);

    void setChain(const QStringList &chain);
    //! The crumbs drawn at the current width; empty when nothing is drawn.
    QStringList shownCrumbs() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int naturalWidth(const QStringList &crumbs) const;

    const DeskStyles &m_styles;
    QStringList m_chain;
};

//! The row above an open file: its path, and for a markdown document the version
//! switcher, what changed, restore, open on the web and approve. Reads and writes the
//! desk's per-file choices; redraws from the model and the desk.
class VersionBar : public QWidget
{
    Q_OBJECT
public:
    //! \a appStyles: the app's styles, for the approve button and the restore question.
    VersionBar(DeskState &desk, const DeskStyles &styles, const Styles &appStyles, const QString &fileId,
               QWidget *parent = nullptr);

    const VersionBarState &state() const { return m_state; }
    CrumbPath *path() const { return m_path; }
    QList<SegmentButton *> segments() const { return m_segments; }
    PushButton *changesButton() const { return m_changes; }
    PushButton *restoreButton() const { return m_restore; }
    PushButton *webButton() const { return m_web; }
    PushButton *approveButton() const { return m_approve; }

    //! Restores the selected version, first asking when it would overwrite a draft.
    void restoreSelected();
    void openOnWeb();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    DeskState &m_desk;
    const DeskStyles &m_styles;
    const Styles &m_appStyles;
    const QString m_fileId;
    VersionBarState m_state;
    QHBoxLayout *m_layout;
    CrumbPath *m_path;
    QWidget *m_switcher;
    QList<SegmentButton *> m_segments;
    PushButton *m_changes;
    PushButton *m_restore;
    PushButton *m_web;
    PushButton *m_approve;
};
