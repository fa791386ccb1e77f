#pragma once

#include "core/rows/file_rows.h"

#include "views/controls/painted_button.h"

struct StatusPillStyle;

//! A story's status pill that, when live, carries a chevron and opens a menu of the
//! five statuses; choosing one emits statusChosen. When not live it is exactly the
//! plain pill: no chevron, no menu, no tooltip, no focus.
//!
//! The owner decides liveness (StoryRights::canMoveStatus), calls setStory again
//! whenever its copy of the story changes, and writes the chosen status itself.
class StatusMenu : public PaintedButton
{
    Q_OBJECT
public:
    explicit StatusMenu(const StatusPillStyle &style, QWidget *parent = nullptr);

    void setStory(const QString &id, const StoryMeta &meta);
    QString storyId() const { return m_id; }
    QString status() const { return m_meta.status; }

    void setLive(bool live);
    bool isLive() const { return m_live; }

    //! The five statuses in their fixed order; the current one carries the check mark.

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    //! Emitted for every choice, the current status included; writing an unchanged
    //! status is the owner's no-op.
    void statusChosen(const QString &id, const QString &status);

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    const StatusPillStyle &m_style;
    QString m_id;
    StoryMeta m_meta;
    bool m_live = false;
};
