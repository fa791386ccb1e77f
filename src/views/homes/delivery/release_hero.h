#pragma once

#include "core/rows/planning_rows.h"
#include "core/text/days.h"
#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

#include <QMap>
#include <QWidget>

#include <optional>

class QVariantAnimation;
class Theme;

namespace Homes {
struct Context;
} // namespace Homes

namespace Homes::Delivery {

//! The due-date words of a release day: "Mar 7 · in 3 days", "Mar 7 · today", "Mar 7 · 1 day
//! late"; "Rolling, no date" without a day; a text that is no day as it stands.
QString dueWords(const std::optional<QString> &date, const QString &today = Days::today());

//! "Then Beta · Apr 2 and 2 more" from the first later release; empty without one.
QString laterLine(const QList<ReleaseRow> &later);

//! What the hero card shows of the next release.
struct HeroFigures
{
    QList<StoryRow> blocked;     //!< open stories that are blocked
    QList<StoryRow> inReview;    //!< open stories in review
    QList<StoryRow> unestimated; //!< open stories without points
    qint64 done = 0;             //!< stories done
    qint64 remaining = 0;        //!< points not done
    bool allDone = false;        //!< stories there, every one done
    QList<EpicRow> epics;        //!< at most 5; without the finished ones once live
    QMap<QString, qint64> statuses; //!< stories by raw status
};
HeroFigures heroFigures(const ReleaseRow &next, bool isLive);

//! The chip text of the open stories without an estimate: "1 story has no estimate".
QString unestimatedText(qsizetype count);

//! A percent-done ring with the figure inside; the arc eases to a new figure.
class PercentRing : public QWidget
{
    Q_OBJECT
public:
    explicit PercentRing(Theme &theme, QWidget *parent = nullptr);

    int pct() const { return m_pct; }
    void setPct(int pct);
    //! The share of the circle drawn now, 0 to 1.
    qreal arc() const { return m_arc; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QVariantAnimation *m_animation;
    int m_pct = 0;
    qreal m_arc = 0;
};

//! One figure under a small label, on a soft tile that takes the width it is given.
class HeroStat : public QWidget
{
    Q_OBJECT
public:
    HeroStat(Theme &theme, const QString &label, const QString &value, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};

//! A one-line capsule button in a tone: an optional key in a fixed font, then the text,
//! cut with "…" when the chip gets less than its width.
class Chip : public PaintedButton
{
    Q_OBJECT
public:
    Chip(Theme &theme, Color::Token tone, const std::optional<QString> &key, const QString &text,
         QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    Color::Token m_tone;
    QString m_key;
};

//! The next release as a card: its name, due date, forecast, progress, what could
//! hold it up and its epics, with what follows it; without one, a card that asks to
//! plan it with the agent. Planners (product owner, project manager, tech lead) get
//! the plan and ship buttons.
class ReleaseHero : public QWidget
{
    Q_OBJECT
public:
    explicit ReleaseHero(const Context &context, QWidget *parent = nullptr);

    //! Rebuilds the card for these releases.
    void setReleases(const std::optional<ReleaseRow> &next, const QList<ReleaseRow> &later, bool isLive,
                     const std::optional<ReleaseRow> &lastShipped);
    //! True when the card shows a release, false for the plan card.
    bool showsRelease() const { return m_release; }
    bool planner() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *planCard(bool isLive, const std::optional<ReleaseRow> &lastShipped);
    QWidget *heroCard(const ReleaseRow &next, const QList<ReleaseRow> &later, bool isLive);

    const Context &m_context;
    PercentRing *m_ring; //!< kept across rebuilds, so the arc eases from the figure before
    QWidget *m_content = nullptr;
    bool m_release = false;
};

} // namespace Homes::Delivery
