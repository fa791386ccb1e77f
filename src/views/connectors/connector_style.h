#pragma once

#include "views/controls/control_styles.h"
#include "views/forms/form_styles.h"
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

    static ConnectorStyle build(const Styles &styles);
};
