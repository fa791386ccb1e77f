#pragma once

#include "core/rows/planning_rows.h"
#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

#include <QWidget>

class HomeText;
class OwnerFace;
class Theme;
struct HomeContext;

//! A risk's or finding's severity in words and colour: "high" in red with a warning
//! triangle, "medium" in amber, anything else muted ("low" without a fill).
class SeverityBadge : public QWidget
{
    Q_OBJECT
public:
    SeverityBadge(Theme &theme, const QString &severity, QWidget *parent = nullptr);

    //! The severity with its first character in upper case.
    QString label() const { return m_label; }
    Color::Token tone() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    QString m_severity;
    QString m_label;
};

//! One story as a row that opens it: key, title (one line, or two with `wrap`), the
//! caller's trailing view and the owner's face; the whole row highlights under the pointer.
class HomeStoryLine : public PaintedButton
{
    Q_OBJECT
public:
    //! Takes `right` (may be null).
    HomeStoryLine(const HomeContext &context, const StoryRow &row, bool wrap, QWidget *right, QWidget *parent = nullptr);

    HomeText *titleText() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const HomeContext &m_context;
    HomeText *m_title;
};
