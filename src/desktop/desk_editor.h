#pragma once

#include "views/project/project_pick.h"

#include <QWidget>

class DeskState;
class ImageCache;
class QVBoxLayout;
class TabStrip;
class Theme;
struct DeskStyles;

//! The middle column of the desk: the tab strip and, below it, the active tab's page:
//! the role home, a planning view, the coding page, or a file with its version bar.
//! A skeleton while the project loads; the error with a retry when the first load failed.
//! The Home page lives as long as the project stays loaded; the other pages are built
//! each time their tab opens.
class DeskEditor : public QWidget
{
    Q_OBJECT
public:
    DeskEditor(DeskState &desk, Theme &theme, const DeskStyles &styles, ImageCache *images, QWidget *parent = nullptr);

    TabStrip *tabStrip() const { return m_tabStrip; }
    //! The page shown under the tab strip.
    QWidget *page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    //! What the page shows; a change of it builds the page afresh.
    struct Content
    {
        enum class Kind { skeleton, failed, home, view, file, gone } kind;
        QString text;

        friend bool operator==(const Content &, const Content &) = default;
    };
    Content content() const;
    void refresh();
    QWidget *build(const Content &content);

    DeskState &m_desk;
    Theme &m_theme;
    const DeskStyles &m_styles;
    ImageCache *m_images;
    TabStrip *m_tabStrip;
    QVBoxLayout *m_layout;
    QWidget *m_page = nullptr;
    //! The Home page, built once and kept across tab switches.
    QWidget *m_home = nullptr;
    std::optional<Content> m_shown;
};
