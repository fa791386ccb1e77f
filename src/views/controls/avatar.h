#pragma once

#include <QImage>
#include <QUrl>
#include <QWidget>

class ImageCache;
struct AvatarStyle;

//! A person's round picture: the photo when it has arrived, else the stored initials
//! on the person's tint at 40 %. Without a person: "?" on the brand tint.
class Avatar : public QWidget
{
    Q_OBJECT
public:
    //! Without a \a cache the initials show in place of any photo.
    Avatar(const AvatarStyle &style, ImageCache *cache, int size, QWidget *parent = nullptr);

    //! Shows a person: stored initials, stored tint token, photo address (may be empty).
    void setPerson(const QString &initials, const QString &tint, const QUrl &photo);
    void clearPerson();

    //! The text shown while there is no photo.
    QString initials() const;
    QColor background() const;
    bool hasPhoto() const { return !m_photo.isNull(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const AvatarStyle &m_style;
    ImageCache *m_cache;
    bool m_hasPerson = false;
    QString m_initials;
    QString m_tint;
    QUrl m_photoUrl;
    QImage m_photo;
};
