#pragma once

#include "views/controls/painted_button.h"

#include <optional>

class Theme;

//! The secondary button of the developer's home: the title with a symbol before and/or
//! after it, outlined on the page colour, the hover colour under the pointer; always
//! at its natural size.
class DevButton : public PaintedButton
{
    Q_OBJECT
public:
    DevButton(Theme &theme, const QString &title, const std::optional<QString> &icon = std::nullopt,
              const std::optional<QString> &after = std::nullopt, QWidget *parent = nullptr);

    std::optional<QString> icon() const { return m_icon; }
    std::optional<QString> after() const { return m_after; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
    std::optional<QString> m_icon;
    std::optional<QString> m_after;
};
