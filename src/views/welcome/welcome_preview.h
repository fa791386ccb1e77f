#pragma once

#include "core/account/people.h"
#include "views/theme/tokens.h"
#include "views/welcome/welcome_step.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class PreviewCard;
class QGraphicsOpacityEffect;
class QPropertyAnimation;

//! The live mock-up beside the welcome flow: a card on a gridded pane with the
//! workspace's tile, name and head count, the people who will be in it and its
//! projects. It paints from its inputs alone and keeps nothing else; a change of step
//! fades the card in over 0.3 s, and the card is hidden on the loading step.
class WelcomePreview : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString name;                          //!< the workspace name as typed or suggested
        std::optional<People::Joinable> team;  //!< the workspace being joined
        QString you;                           //!< the user's initials
        QStringList emails;                    //!< the addresses being invited
        WelcomeStep step = WelcomeStep::loading;
    };

    //! An invitation chip: the address's first two characters and its name part.
    struct Invitee
    {
        QString monogram;
        QString name;
        friend bool operator==(const Invitee &, const Invitee &) = default;
    };

    //! What the card shows for one set of inputs.
    struct Card
    {
        QString title;
        bool titleMuted = false;
        QString initials;
        Color::Token tileFill = Color::Token::brand;
        bool tileDarkText = true; //!< onBrand initials rather than white
        int headCount = 1;
        QString you;
        QString youText;
        std::optional<QString> teamText;
        QList<Invitee> invitees; //!< at most six
        QString more;            //!< "+n more", empty for six addresses or fewer
        QString projectsTitle;
        bool highlighted = false; //!< the projects box on the project step
    };

    //! `colors` are read at every paint.
    explicit WelcomePreview(const Tokens &colors, QWidget *parent = nullptr);

    static Card card(const Inputs &inputs);

    void setInputs(const Inputs &inputs);
    const Card &shown() const { return m_card; }
    //! The card's opacity now: 0 on the loading step, rising to 1 after a change of step.
    qreal cardOpacity() const;
    //! The card's place in the pane.
    QRect cardGeometry() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    const Tokens &m_colors;
    WelcomeStep m_step = WelcomeStep::loading;
    Card m_card;
    PreviewCard *m_cardView;
    QGraphicsOpacityEffect *m_opacity;
    QPropertyAnimation *m_fadeIn;
};
