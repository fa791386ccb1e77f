#pragma once

#include "views/controls/painted_button.h"

#include <optional>

struct BacklogStyle;

//! A status filter: an optional dot, the title and an optional count in a capsule,
//! filled and outlined more strongly while on. Always at its ideal size.
class FilterChip : public PaintedButton
{
    Q_OBJECT
public:
    FilterChip(const BacklogStyle &style, const QString &title, std::optional<QColor> dot, QWidget *parent = nullptr);

    void setCount(qsizetype count);
    qsizetype count() const { return m_count; }
    void setOn(bool on);
    bool isOn() const { return m_on; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString countText() const;

    const BacklogStyle &m_style;
    std::optional<QColor> m_dot;
    qsizetype m_count = 0;
    bool m_on = false;
};
