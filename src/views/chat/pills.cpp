/*
 * Makes one button per option in a wrapping layout and turns a click on it into answered() with
 * that option's text.
 */
#include "views/chat/pills.h"

#include "views/chat/chat_styles.h"
#include "views/chat/pill_button.h"
#include "views/layouts/flow_layout.h"

Pills::Pills(const PillStyle &style, const QStringList &options, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new FlowLayout(style.spacing, this);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const QString &option : options) {
        auto *pill = new PillButton(style, option, this);
        // The option is captured by value, because the lambda outlives the loop and its reference.
        connect(pill, &QAbstractButton::clicked, this, [this, option] { Q_EMIT answered(option); });
        layout->addWidget(pill);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}
