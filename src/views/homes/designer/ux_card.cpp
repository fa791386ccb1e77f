/*
 * Shows where the file "ux" stands, read from its list of versions. The constructor builds the
 * fixed layout once and ends in refresh(), which picks the current version and a possible draft,
 * has words() make the sentence, and replaces the headings. Changes of that file's versions, of
 * the account's people and of the change request's state lead back to refresh(). The text getters
 * read the widgets, so they give what is on display, not what the store holds.
 */
#include "views/homes/designer/ux_card.h"

#include "core/account/account.h"
#include "core/homes/design_rules.h"
#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "views/controls/link_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/project/project_refresh.h"
#include "views/theme/theme.h"

#include <QBoxLayout>

namespace Homes::Designer {

using Color::Token;

namespace {

const QLatin1StringView uxId("ux");

} // namespace

// The texts and the headings layout start without a parent; they get their owner when they join
// the column, which is set on the content widget.
UxCard::UxCard(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_version(new Text(context.theme, context.theme.area<HomeStyles>().versionFigure, Token::ink))
    , m_badge(new Text(context.theme, context.theme.area<HomeStyles>().version, Token::stAmber))
    , m_sentence(new Text(context.theme, context.theme.area<HomeStyles>().note, Token::muted))
    , m_headings(new QVBoxLayout)
{
    Theme &theme = context.theme;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *versionLine = new QHBoxLayout;
    versionLine->setSpacing(8);
    versionLine->addWidget(m_version, 0, Qt::AlignBaseline);
    versionLine->addWidget(m_badge, 0, Qt::AlignBaseline);
    versionLine->addStretch(1);
    column->addLayout(versionLine);
    column->addSpacing(8);
    m_sentence->setWrapping();
    column->addWidget(m_sentence);
    column->addSpacing(12);
    column->addWidget(inThemeColor(new Rule({}), theme, Token::line));
    column->addSpacing(12);
    m_headings->setContentsMargins(0, 0, 0, 0);
    m_headings->setSpacing(4);
    column->addLayout(m_headings);
    // Takes up spare height, so the lines stay together at the top when the card is made taller
    // than its content.
    column->addStretch(1);

    auto *open = new LinkButton(theme.area<HomeStyles>().link, tr("Open"));
    const HomeNav nav = context.nav;
    connect(open, &QAbstractButton::clicked, this, [nav] { nav.open(QString(uxId)); });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Panel(theme, tr("UX document"), tr("ux-design.md"), open, content));

    // The model reports versions of any file; only changes that touch this one are worth a refill.
    m_refresh = new ProjectRefresh(context.model, {ProjectChanges::Kind::Versions}, [this](const FileChanges &changes) {
        if (changes.touches(QString(uxId)))
            refresh();
    }, this);
    // The sentence names the product owner, found among the account's people, so it can go stale
    // without any new version. With m_refresh as the receiver the connection ends when that object
    // does.
    connect(&context.account, &Account::peopleChanged, m_refresh, [this] { m_refresh->later(true); });
    refresh();
}

bool UxCard::qualifies(const Context &context)
{
    // A file without stored versions gives an empty list from value(), so it fails the last test
    // instead of needing a lookup of its own.
    const auto file = context.model.files().constFind(uxId);
    return file != context.model.files().cend() && file->kind == QLatin1String("markdown")
        && !context.model.versions().value(uxId).isEmpty();
}

void UxCard::setCrState(const QString &crState)
{
    if (crState == m_crState)
        return;
    m_crState = crState;
    refresh();
}

QString UxCard::versionText() const
{
    return m_version->text();
}

QString UxCard::badgeText() const
{
    // isHidden() tells whether the badge itself was hidden, so the answer is right even before the
    // card's window is shown.
    return m_badge->isHidden() ? QString() : m_badge->text();
}

QString UxCard::sentence() const
{
    return m_sentence->text();
}

QStringList UxCard::headings() const
{
    QStringList result;
    // The cast relies on refresh() putting only Text widgets into this layout; a spacer or nested
    // layout there would have no widget to read.
    for (int i = 0; i < m_headings->count(); ++i)
        result.append(static_cast<Text *>(m_headings->itemAt(i)->widget())->text());
    return result;
}

QString UxCard::words(const Version &current, const std::optional<Version> &draft, bool revising) const
{
    const QString owner = Homes::productOwnerName(m_context.model, m_context.account.people());
    // The draft is read below without a test: refresh() sets revising only when there is one.
    if (revising) {
        // While the change request is pending, its fixed sentence takes the place of the draft's
        // own note.
        if (m_crState == QLatin1String("pending") && Homes::hasChangeRequest(m_context.model))
            return tr("CR-14 adds the customer tag picker. You approved the UX part; %1 makes the final call for all 4 docs.")
                .arg(owner);
        return draft->note + tr(" You and %1 can approve it.").arg(owner);
    }
    return tr("Approved %1. ").arg(Homes::designDay(current.date)) + current.note;
}

void UxCard::refresh()
{
    m_refresh->drop();
    const QList<Version> versions = m_context.model.versions().value(uxId);
    // first() and last() below need a non-empty list. Without versions the card keeps the texts it
    // had.
    if (versions.isEmpty())
        return;
    // The list runs from oldest to newest, so the search starts at the back. With v1, v2 and a
    // draft v3, current is v2 and the badge reads "→ v3 draft". With a lone draft v1 nothing is
    // found, and v1 itself is current.
    const auto found = std::find_if(versions.crbegin(), versions.crend(), [](const Version &v) { return !v.isDraft(); });
    const Version current = found == versions.crend() ? versions.first() : *found;
    const std::optional<Version> draft = versions.last().isDraft() ? std::optional(versions.last()) : std::nullopt;
    // A lone draft revises nothing, so it shows as the version without a badge.
    const bool revising = draft && versions.size() > 1;

    m_version->setText(QStringLiteral("v%1").arg(current.v));
    m_badge->setText(revising ? tr("\u2192 v%1 draft").arg(draft->v) : QString());
    m_badge->setVisible(revising);
    m_sentence->setText(words(current, draft, revising));
    // takeAt() hands over the item but deletes neither it nor its widget. The widget goes first,
    // since it is reached through the item.
    while (QLayoutItem *item = m_headings->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The headings follow the draft when there is one, even though the large figure still shows
    // the current version.
    for (const QString &heading : Homes::designHeadings(draft ? draft->content : current.content))
        m_headings->addWidget(new Text(m_context.theme, m_context.theme.area<HomeStyles>().note, Token::text2, heading));
}

} // namespace Homes::Designer
