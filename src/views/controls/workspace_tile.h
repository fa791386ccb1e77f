#pragma once

#include <QUrl>
#include <QWidget>

class ImageCache;
class InitialsTile;
class LogoImage;
struct TileStyle;

//! A workspace's square: its logo when it has one, else its initials on its colour.
class WorkspaceTile : public QWidget
{
    Q_OBJECT
public:
    //! `color` is the stored colour token; `logo` an empty URL when there is none.
    WorkspaceTile(const TileStyle &style, ImageCache *cache, const QString &name, const QString &color,
                  const QUrl &logo, int size, QWidget *parent = nullptr);

    InitialsTile *initials() const { return m_initials; }
    //! The logo loader, or null when there is no logo.
    LogoImage *logo() const { return m_logo; }

private:
    InitialsTile *m_initials;
    LogoImage *m_logo = nullptr;
};
