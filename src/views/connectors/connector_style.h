#pragma once

#include "views/theme/control_styles.h"
#include "views/theme/form_styles.h"
#include "views/theme/tokens.h"

#include <QColor>
#include <QFont>

struct Styles;

// The looks of the connectors sheet, its rows, add panels and sign-in forms.

struct ConnectorStyle
{
    Tokens colors;
    SpinnerStyle mutedSpinner;
    //! The bordered small button with a spinner.
    PushButtonStyle small;
    //! The brand-filled small button of sign-ins and forms.
    PushButtonStyle lime;
    //! "Remove for everyone".
    PushButtonStyle remove;
    //! A text without button chrome ("Cancel", "or use an access token").
    PushButtonStyle textButton;
    //! "Done".
    PushButtonStyle quiet;
    //! Text and secure fields of the forms.
    FieldStyle field;

    // The texts. Braced, so that build()'s positional start may leave them out.
    //! The sheet's title.
    QFont title{};
    //! The sheet's introduction, and a block's sentence in place of rows.
    QFont intro{};
    //! An add panel's heading.
    QFont heading{};
    //! A spaced caption over a block ("Just for you").
    QFont caption{};
    //! A connected tool's name.
    QFont rowTitle{};
    //! A tool's name on its card.
    QFont cardTitle{};
    //! A note under a panel's heading, who may connect.
    QFont note{};
    //! The line under a name, a connector's state, the sheet's footer.
    QFont detail{};
    //! A small hint under a field, and the small text buttons of a card.
    QFont hint{};
    //! A choice among radio buttons.
    QFont choice{};

    static ConnectorStyle build(const Styles &styles);
};
