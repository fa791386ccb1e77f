/*
 * Builds one page of specimens in the colours and fonts of a single style set, all of it in the
 * constructor. pageColumn() supplies the column, and each section then adds a heading and its
 * controls, some of them put by hand into a state such as disabled, busy or failed. Child widgets
 * are made without a parent and get one when their layout joins the column. The order of the calls
 * is the order on the page.
 */
#include "gallery_pane.h"

#include "gallery_p.h"
#include "views/layouts/at_least.h"
#include "views/layouts/field_grid.h"
#include "views/layouts/flow_layout.h"
#include "views/signin/sign_in_styles.h"
#include "views/theme/styles.h"
#include "views/controls/account_loading.h"
#include "views/controls/avatar.h"
#include "core/text/date_ago.h"
#include "views/controls/push_button.h"
#include "views/controls/load_failed.h"
#include "views/controls/page_skeleton.h"
#include "views/controls/project_tile.h"
#include "views/controls/skeleton.h"
#include "views/controls/spinner.h"
#include "views/controls/vantoly_mark.h"
#include "views/controls/workspace_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using Color::Token;

namespace {

// A fixed-height frame for the whole-page states.
QWidget *framed(QWidget *content, int height)
{
    // The fixed height keeps a view meant for a whole page from stretching or collapsing among the
    // other sections. The same pointer comes back so that the call can be nested inside
    // addWidget().
    content->setFixedHeight(height);
    return content;
}

} // namespace

// The appearance is whatever \a s was built for, not the application's current theme, and \a title
// only labels it. That is what lets a light and a dark pane stand in one window.
GalleryPane::GalleryPane(const Styles &s, const BrandFonts &brandFonts, ImageCache *images, const QString &title,
                         QWidget *parent)
    : QWidget(parent)
{
    const Tokens &c = s.colors;
    QVBoxLayout *layout = pageColumn(this, s, title);

    // A QLabel is given one font and one colour, so the line is split into two labels, with the
    // last word in the italic face. The 8 after the mark comes on top of the row's spacing of 6.
    auto *brand = new QHBoxLayout;
    brand->setSpacing(6);
    brand->addWidget(new VantolyMark(s.mark, 56));
    brand->addSpacing(8);
    brand->addWidget(styledLabel(QStringLiteral("Plan, write and"), brandFonts.heading, c[Token::ink]));
    brand->addWidget(styledLabel(QStringLiteral("ship."), brandFonts.headingItalic, c[Token::brandText]));
    brand->addStretch(1);
    layout->addLayout(brand);

    layout->addWidget(heading(s, QStringLiteral("Identity")));
    // A loopback address where normally nothing listens: the load fails without leaving the
    // machine, and the tile given it has to do without its picture.
    const QUrl unreachable(QStringLiteral("http://127.0.0.1:9/storage/v1/object/public/workspace-logos/harbor.png"));
    // The colour names come in several spellings on purpose of coverage: bare, with a "bg-"
    // prefix, and with a "/20" ending. One project tile has an empty key, leaving it only a
    // lower-case name.
    layout->addLayout(row({
        new VantolyMark(s.mark, 28),
        new WorkspaceTile(s.tile, images, QStringLiteral("Northwind Labs"), QStringLiteral("st-blue"), {}, 36),
        new WorkspaceTile(s.tile, images, QStringLiteral("Acme"), QStringLiteral("bg-brand"), {}, 36),
        new WorkspaceTile(s.tile, images, QStringLiteral("Harbor & Co"), QStringLiteral("bg-st-violet/20"),
                          unreachable, 36),
        new ProjectTile(s.tile, images, QStringLiteral("CHK"), QStringLiteral("Checkout revamp"),
                        QStringLiteral("bg-brand"), {}, 36),
        new ProjectTile(s.tile, images, QString(), QStringLiteral("mobile app"), QStringLiteral("st-teal"), {}, 36),
        new ProjectTile(s.tile, images, QStringLiteral("PAYM"), QStringLiteral("Payments"), QStringLiteral("brand"),
                        {}, 36),
    }));
    auto *maya = new Avatar(s.avatar, images, 28);
    maya->setPerson(QStringLiteral("MC"), QStringLiteral("st-pink"), {});
    auto *jonas = new Avatar(s.avatar, images, 28);
    jonas->setPerson(QStringLiteral("JS"), QStringLiteral("bg-st-green"), {});
    auto *priya = new Avatar(s.avatar, images, 40);
    priya->setPerson(QStringLiteral("PR"), QStringLiteral("st-amber"), {});
    // The last avatar never gets a setPerson() call, which is the "nobody" of the caption.
    layout->addLayout(row({maya, jonas, priya, new Avatar(s.avatar, images, 28),
                           caption(s, QStringLiteral("Maya Chen · Jonas Stein · Priya Rao · nobody"))}));

    layout->addWidget(heading(s, QStringLiteral("Buttons")));
    auto *disabled = new PushButton(s.lime, QStringLiteral("Save changes"));
    disabled->setEnabled(false);
    auto *busy = new PushButton(s.limeSmall, QStringLiteral("Try again"));
    busy->setBusy(true);
    auto *chat = new PushButton(s.hover, QStringLiteral("Dark"));
    chat->setSymbol(QStringLiteral("moon"));
    chat->setContentsMargins(8, 6, 10, 6);
    // With no text beside the symbol the margins are an even 6 all round, where the button with a
    // label has 8 on the left and 10 on the right.
    auto *iconOnly = new PushButton(s.hover, QString());
    iconOnly->setSymbol(QStringLiteral("desktopcomputer"));
    iconOnly->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(row({new PushButton(s.lime, QStringLiteral("Create project")),
                           new PushButton(s.limeSmall, QStringLiteral("Invite")), disabled, busy, chat, iconOnly}));

    layout->addWidget(heading(s, QStringLiteral("Waiting")));
    // The bars get a column instead of row(), because a column offers each widget the full width
    // while row() packs its widgets to the left against a stretch.
    auto *bars = new QVBoxLayout;
    bars->setSpacing(8);
    bars->addWidget(new Skeleton(s.skeleton, 240, 26, 7));
    bars->addWidget(new Skeleton(s.skeleton, 0, 13, 6));
    layout->addLayout(row({new Spinner(s.spinner, 12), new Spinner(s.spinner, 18)}));
    layout->addLayout(bars);

    layout->addWidget(heading(s, QStringLiteral("Flow, field grid, at least 360")));
    auto *chips = new QWidget;
    auto *flow = new FlowLayout(6, chips);
    for (const char *tag : {"checkout", "payments", "mobile", "design review", "sprint 3", "release 1.2",
                            "accessibility", "onboarding"})
        flow->addWidget(caption(s, QString::fromLatin1(tag)));
    layout->addWidget(chips);
    auto *fields = new QWidget;
    auto *grid = new FieldGrid({2, 1, 1}, 12, 8, fields);
    const std::pair<const char *, const char *> cells[] = {
        {"Owner", "Maya Chen"}, {"Points", "5"}, {"Sprint", "3"}, {"Epic", "CHK-1 Guest checkout"}, {"Release", "1.2"}};
    for (const auto &[label, value] : cells) {
        auto *cell = new QWidget;
        auto *stack = new QVBoxLayout(cell);
        // A layout set on a widget takes its margins from the platform style, and those would add
        // to the grid's own gaps.
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(2);
        stack->addWidget(caption(s, QString::fromLatin1(label)));
        QLabel *valueLabel = styledLabel(QString::fromLatin1(value), s.state.messageFont, c[Token::ink]);
        // Without wrapping, a label's minimum width is its whole text, so the long epic value
        // would force its cell wide.
        valueLabel->setWordWrap(true);
        stack->addWidget(valueLabel);
        grid->addWidget(cell);
    }
    layout->addWidget(fields);
    // The layout sits on a widget of its own, whose width is the pane's less the column's margins
    // of 24 on either side: a pane 408 wide gives it 360.
    auto *wide = new QWidget;
    (new AtLeast(360, wide))->addWidget(caption(s, QStringLiteral("Shown while this pane is at least 360 wide")));
    layout->addWidget(wide);

    layout->addWidget(heading(s, QStringLiteral("Ages")));
    // The clock is read once and used both to make each date and to measure it, so the differences
    // are exact, from 30 seconds to 40 days. A second reading could tip an age over a boundary.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList ages;
    for (const qint64 seconds : {30, 5 * 60, 3 * 3600, 6 * 86400, 40 * 86400})
        ages.append(Date::ago(now.addSecs(-seconds), now));
    layout->addWidget(caption(s, ages.join(QStringLiteral(" · "))));

    layout->addWidget(heading(s, QStringLiteral("Load failed, account loading")));
    layout->addWidget(framed(new LoadFailed(s.state, QStringLiteral("Couldn't load the project"),
                                            QStringLiteral("The server did not answer in time. Check your "
                                                           "connection and try again.")),
                             200));
    auto *loading = new AccountLoading(s.state);
    loading->setState(true, {});
    layout->addWidget(framed(loading, 120));

    layout->addWidget(heading(s, QStringLiteral("Page skeleton")));
    layout->addWidget(framed(new PageSkeleton(s.pageSkeleton), 460));
    // Takes the height left over when the pane is taller than its content, so the sections keep
    // their own heights.
    layout->addStretch(1);
}
