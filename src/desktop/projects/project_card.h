#pragma once

#include "core/overview/overview.h"
#include "views/controls/layout_button.h"

#include <optional>

class Account;
class ImageCache;
class QLabel;
struct AvatarStyle;
struct ProjectsStyles;
struct TileStyle;

namespace ProjectCardParts {
class Progress;
class Faces;
}

//! One project of the projects home's grid: tile, name and description; the running
//! sprint's bar or the six-phase strip with the next milestone (grey placeholders until
//! the overview has the project's summary); the user's roles, the drafts waiting for
//! the user, the unread count, the first four members' faces and the newest line.
//! Every time the pointer enters, the project is prefetched into the project cache.
class ProjectCard : public LayoutButton
{
    Q_OBJECT
public:
    struct Looks
    {
        const ProjectsStyles &styles;
        const TileStyle &tile;
        const AvatarStyle &avatar;
        ImageCache *cache;
    };

    ProjectCard(Looks looks, const Account &account, const Project &project, QWidget *parent = nullptr);

    const Project &project() const { return m_project; }
    //! Shows the overview's \a card (none: placeholders) and the \a needs count.
    void setSummary(const std::optional<Overview::Card> &card, int needs);

    bool showsPlaceholder() const;
    //! The progress area's two headline texts, joined by a space.
    QString headline() const;
    QString milestone() const;
    //! Sprint bar: the filled share (0 to 100); none while the phase strip shows.
    std::optional<int> sprintFill() const;
    //! The phase strip's segment colours, in order; empty while the sprint bar shows.
    QList<QColor> segments() const;
    QString description() const;
    QStringList roleChips() const;
    //! Empty when no marker shows.
    QString needsText() const;
    QString unreadText() const;
    int faces() const;
    //! The initials on the faces, in order.
    QStringList faceInitials() const;
    //! True when the faces show \a people as they stand: the card was made with them.
    bool showsPeople(const QHash<QString, Person> &people) const;
    QString lastLine() const;
    //! The outline drawn now.
    QColor outline() const;

protected:
    FocusRing focusRing() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshStatus();

    Looks m_looks;
    const Account &m_account;
    Project m_project;
    std::optional<Overview::Card> m_card;
    int m_needs = 0;
    QLabel *m_description;
    ProjectCardParts::Progress *m_progress;
    QWidget *m_needsMarker;
    QLabel *m_needsText;
    QWidget *m_unread;
    QLabel *m_unreadText;
    ProjectCardParts::Faces *m_faces;
    QList<QLabel *> m_roles;
    //! Who each face shows, as the card was made; none where the person was unknown.
    QList<std::optional<Person>> m_facePeople;
    QLabel *m_last;
};
