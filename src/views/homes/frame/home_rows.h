#pragma once

#include "core/rows/planning_rows.h"
#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

#include <QWidget>

class Theme;

namespace Homes {

class OwnerFace;
class Text;
struct Context;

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
class StoryLink : public PaintedButton
{
    Q_OBJECT
public:
    //! Takes `right` (may be null).
    StoryLink(const Context &context, const StoryRow &row, bool wrap, QWidget *right, QWidget *parent = nullptr);

    Text *titleText() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const Context &m_context;
    Text *m_title;
};

} // namespace Homes
