#pragma once

#include <QUrl>
#include <QWidget>

class ImageCache;
class InitialsTile;
class LogoImage;
struct TileStyle;

//! A project's square: its logo when it has one, else its key (or the first two
//! letters of its name) on its colour.
class ProjectTile : public QWidget
{
    Q_OBJECT
public:
    ProjectTile(const TileStyle &style, ImageCache *cache, const QString &key, const QString &name,
                const QString &color, const QUrl &logo, int size, QWidget *parent = nullptr);

    InitialsTile *initials() const { return m_initials; }
    //! The logo loader, or null when there is no logo.
    LogoImage *logo() const { return m_logo; }

private:
    InitialsTile *m_initials;
    LogoImage *m_logo = nullptr;
};
