/*
 * Rebuilds the contents of a given box as a logo row, with the tile on the left and a caption
 * above either buttons or a line of text. It keeps no state: each call empties the box first and
 * returns the buttons it made, so pointers from an earlier call should not be kept.
 */
#include "views/people/logo_row.h"

#include "views/controls/label_p.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/people/emptied_p.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

LogoButtons fillLogoRow(QWidget *box, QWidget *tile, bool hasLogo, bool mayChange, const QString &whoMay,
                        const Styles &styles, const LinkButtonStyle &removeLink)
{
    using Color::Token;
    const Tokens &c = styles.colors;
    auto *row = new QHBoxLayout;
    row->setSpacing(14);
    emptied(box, 0)->addLayout(row);
    // The row already belongs to the box's layout, so adding the parentless tile makes the box its
    // parent.
    row->addWidget(tile);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(styledLabel(QCoreApplication::translate("LogoRow", "Logo"), Fonts::system(13, QFont::Medium),
                                 c[Token::ink], box));
    LogoButtons made;
    if (mayChange) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        made.upload = new PushButton(styles.quiet,
                                     hasLogo ? QCoreApplication::translate("LogoRow", "Replace")
                                             : QCoreApplication::translate("LogoRow", "Upload"),
                                     box);
        buttons->addWidget(made.upload);
        if (hasLogo) {
            made.remove = new LinkButton(removeLink, QCoreApplication::translate("LogoRow", "Remove"), box);
            buttons->addWidget(made.remove);
        }
        // Takes up the spare width, so the buttons keep to the left.
        buttons->addStretch(1);
        texts->addLayout(buttons);
    } else {
        texts->addWidget(styledLabel(whoMay, Fonts::system(12.5), c[Token::muted], box));
    }
    row->addLayout(texts, 1);
    return made;
}
