#pragma once

#include "views/theme/styles.h"

#include <QObject>
#include <QString>

#include <memory>
#include <typeindex>
#include <vector>

class DesktopAppearance;

//! The user's theme choice (setting `theme`: "system", "light" or "dark") and the
//! styles of the appearance it gives. Any other stored text counts as "system", which
//! follows the desktop. Applies the Fusion style and the tokens' palette to the
//! application, when there is a QApplication, at once and on every change.
class Theme : public QObject
{
    Q_OBJECT
public:
    //! `desktop` must outlive the theme.
    explicit Theme(DesktopAppearance *desktop, QObject *parent = nullptr);

    QString setting() const { return m_setting; }
    //! Stores the choice in the settings at once.
    void setSetting(const QString &setting);

    Appearance appearance() const { return m_styles.colors.appearance(); }
    //! Rebuilt in place when the appearance changes: references into it stay valid.
    const Styles &styles() const { return m_styles; }
    //! The styles of one area, `T::build(appearance)`: built on first use and rebuilt in
    //! place, before appearanceChanged, when the appearance changes, so references into
    //! them stay valid for the theme's life.
    template <typename T>
    const T &area() const;

    static Appearance appearanceFor(const QString &setting, Appearance desktop);

Q_SIGNALS:
    void settingChanged(const QString &setting);
    //! After the styles and the application's palette changed.
    void appearanceChanged(Appearance appearance);

private:
    struct Area
    {
        virtual ~Area() = default;
        virtual void build(Appearance appearance) = 0;
    };
    template <typename T>
    struct AreaOf final : Area
    {
        T styles;
        void build(Appearance appearance) override { styles = T::build(appearance); }
    };

    void update();

    DesktopAppearance *m_desktop;
    QString m_setting;
    Styles m_styles;
    mutable std::vector<std::pair<std::type_index, std::unique_ptr<Area>>> m_areas;
};

template <typename T>
const T &Theme::area() const
{
    for (const auto &[type, area] : m_areas) {
        if (type == std::type_index(typeid(T)))
            return static_cast<const AreaOf<T> &>(*area).styles;
    }
    auto area = std::make_unique<AreaOf<T>>();
    area->build(appearance());
    const T &styles = area->styles;
    m_areas.emplace_back(std::type_index(typeid(T)), std::move(area));
    return styles;
}
