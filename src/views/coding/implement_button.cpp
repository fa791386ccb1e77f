/*
 * Draws the story card's split control and decides what a click on it does. refresh() is the hub:
 * setStory(), setLinks(), the store signals, a palette change and the constructor end there. It
 * asks CodingRules::control() for a layout, keeps the answer in m_build and m_opensSheet, dresses
 * the buttons and refills the menu. Clicks and paintEvent() then read those flags instead of
 * asking again. A hand-off or repository choice is written to QSettings first and followed by a
 * delayed refresh, which is how the new choice reaches the titles.
 */
#include "views/coding/implement_button.h"

#include "core/account/account.h"
#include "core/coding/coding_rules.h"
#include "core/coding/project_coding.h"
#include "core/connectors/project_connectors.h"
#include "core/homes/documents.h"
#include "core/project/project_model.h"
#include "views/coding/coding_start.h"
#include "views/coding/coding_style.h"
#include "views/coding/start_session_sheet.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QWidgetAction>

namespace {

// The value is the mode given to handoff(); before the first hand-off it reads as an empty string.
const QString toolKey = QStringLiteral("devTool");
// One string holds the choices of all projects, so reading or changing it takes the project's id
// as well.
const QString reposKey = QStringLiteral("devRepos");
constexpr int headerWidth = 280;
constexpr int chevronSize = 9;
constexpr int codeIconSize = 11;

//! A menu's heading that wraps to as many lines as it needs: a section's text would be
//! cut to the width of the items.
QWidgetAction *headerLine(const QString &text, QMenu *menu)
{
    // Owned by the menu, so that the clear() in fillMenu() deletes it along with the plain items.
    auto *action = new QWidgetAction(menu);
    action->setText(plainMenuText(text));
    // A disabled action can't be chosen, which keeps the heading from acting as an item.
    action->setEnabled(false);
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("menuHeader"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setForegroundRole(QPalette::PlaceholderText);
    label->setContentsMargins(12, 6, 12, 4);
    label->setFixedWidth(headerWidth);
    // A wrapping label's height follows from its width, so the height for the fixed width is asked
    // for here. Text, wrapping and margins must be set before this line, or the height would be
    // that of another label.
    label->setMinimumHeight(label->heightForWidth(headerWidth));
    action->setDefaultWidget(label);
    return action;
}

} // namespace

// The buttons are made without a parent and get one when the row layout takes them. m_moreStyle is
// declared before m_more in the class, so it exists when the button is constructed with it;
// refresh() fills it in.
ImplementButton::ImplementButton(const Styles &styles, ProjectModel &model, const QString &id, const StoryMeta &meta,
                                 QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_model(model)
    , m_id(id)
    , m_meta(meta)
    , m_links(CodingLinks::fromConfig())
    , m_main(new QToolButton)
    , m_separator(new QWidget)
    , m_more(new PushButton(m_moreStyle, QString()))
    , m_menu(new QMenu(this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_main);
    row->addWidget(m_separator);
    row->addWidget(m_more);
    m_main->setAutoRaise(true);
    m_main->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_separator->setFixedWidth(1);
    m_separator->setAutoFillBackground(true);
    m_more->setMenu(m_menu);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // m_build is read at the click, not at connection time, so this one connection serves both
    // layouts and refresh() never has to reconnect.
    connect(m_main, &QToolButton::clicked, this, [this] {
        // With a session of its own the story's work shows below, and startSession() opens nothing.
        if (m_build)
            startSession();
        else
            handoff(QSettings().value(toolKey).toString());
    });
    ProjectCoding &coding = m_model.coding();
    // Sessions, settings and connectors are the store data that refresh() passes to
    // CodingRules::control(), so a change in one of them can change the layout.
    connect(&coding, &ProjectCoding::sessionsChanged, this, &ImplementButton::refresh);
    connect(&coding, &ProjectCoding::settingsChanged, this, &ImplementButton::refresh);
    connect(&m_model.connectors(), &ProjectConnectors::listChanged, this, &ImplementButton::refresh);
    CodingStart::onJoin(this, m_model);
    // Last, because it touches every child widget made above.
    refresh();
}

void ImplementButton::setStory(const QString &id, const StoryMeta &meta)
{
    // Both are set before the refresh: sessions are looked up by the id, while the menu's heading
    // prints the key from the meta.
    m_id = id;
    m_meta = meta;
    refresh();
}

StartSessionSheet *ImplementButton::sheet() const
{
    return m_sheet;
}

void ImplementButton::setLinks(CodingLinks links)
{
    m_links = std::move(links);
    // An empty address disables its hand-off item and may disable the main button, so new links
    // need a full refresh.
    refresh();
}

void ImplementButton::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    CodingStart::ifOnline(m_model);
}

// Icons are drawn in a fixed colour, so they must be made anew for a new palette. refresh() sets
// palettes on the children only, not on this widget, so it doesn't lead back here.
void ImplementButton::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void ImplementButton::paintEvent(QPaintEvent *)
{
    const CodingStyle s = CodingStyle::build(m_styles.colors);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen 1 wide is centred on its path. Inset by half a pixel, a box 100 wide runs from 0.5 to
    // 99.5 and its stroke fills the outermost pixels exactly, instead of being cut in half at the
    // edge.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_build) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(s.brand);
    } else {
        painter.setPen(QPen(s.lineStrong, 1));
        painter.setBrush(Qt::NoBrush);
    }
    painter.drawRoundedRect(box, s.controlRadius, s.controlRadius);
}

// Empty when the story has neither a current nor a latest version.
QString ImplementButton::storyText() const
{
    std::optional<Version> version = Homes::current(m_model, m_id);
    if (!version)
        version = m_model.latest(m_id);
    return version ? version->content : QString();
}

// Works everything out from the current state and keeps no history, so it may be called at any
// time and repeatedly. Connectors that aren't loaded count as an empty list, and absent settings
// count as coding switched off.
void ImplementButton::refresh()
{
    const CodingStyle s = CodingStyle::build(m_styles.colors);
    const std::optional<Member> member = m_model.project().member(m_model.meId());
    const QList<CodeSession> &sessions = m_model.coding().sessions();
    const std::optional<CodeSettings> &settings = m_model.coding().settings();
    const QList<Connector> connectors = m_model.connectors().list().value_or(QList<Connector>());
    const QString tool = QSettings().value(toolKey).toString();
    const bool hasCurrent = CodingRules::currentSession(sessions, m_id).has_value();
    const CodingRules::Control control = CodingRules::control({CodingRules::mayBuild(member), CodingRules::maySetUp(member),
                                                               settings && settings->enabled,
                                                               !CodingRules::repoConnectors(connectors).isEmpty(),
                                                               CodingRules::liveSession(sessions, m_id).has_value(),
                                                               hasCurrent, tool});
    m_build = control.layout == CodingRules::Control::Layout::build;
    m_opensSheet = control.opensSheet;
    const QColor label = m_build ? s.onBrand : s.ink;
    // Starts from the button's own palette so that only the text colour changes.
    const auto dress = [&](QToolButton *button, const QColor &color) {
        QPalette palette = button->palette();
        palette.setColor(QPalette::ButtonText, color);
        button->setPalette(palette);
        button->setFont(s.control);
        button->setFixedHeight(s.controlHeight);
    };
    dress(m_main, label);
    const bool menuOnly = control.layout == CodingRules::Control::Layout::menuOnly;
    // No chrome: the row draws it. The chevron is on-brand on the fill, else muted.
    m_moreStyle.fill = Qt::transparent;
    m_moreStyle.label = s.ink;
    m_moreStyle.icon = m_build ? s.onBrand : s.muted;
    m_moreStyle.focusRing = s.brandText;
    m_moreStyle.font = s.control;
    m_moreStyle.paddingX = 10;
    m_moreStyle.height = s.controlHeight;
    m_moreStyle.radius = s.controlRadius;
    m_moreStyle.iconSize = chevronSize;
    m_more->setFont(s.control);
    QPalette separator = m_separator->palette();
    // An alpha of 26 out of 255 is about a tenth: a thin darkening of the brand fill rather than a
    // line in a colour of its own.
    separator.setColor(QPalette::Window, m_build ? QColor(0, 0, 0, 26) : s.lineStrong);
    m_separator->setPalette(separator);
    m_separator->setFixedHeight(s.controlHeight);

    m_main->setVisible(!menuOnly);
    m_separator->setVisible(!menuOnly);
    m_main->setText(control.title);
    m_main->setIcon(Icon::symbol(m_build ? QStringLiteral("sparkles") : QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                 label, 12));
    m_main->setToolTip(control.toolTip);
    if (m_build)
        m_main->setEnabled(true);
    else
        m_main->setEnabled(tool == QLatin1String("web") ? !m_links.web.isEmpty() : !m_links.terminal.isEmpty());
    // Alone, the menu reads as the control: the code icon, "Implement" and its chevron;
    // beside the main button, its chevron only.
    m_more->setText(menuOnly ? tr("Implement") : QString());
    m_more->setIcon(menuOnly ? Icon::symbol(QStringLiteral("chevron.left.forwardslash.chevron.right"), s.ink, codeIconSize)
                             : QIcon());
    m_more->setIconSize(menuOnly ? QSize(codeIconSize, codeIconSize) : QSize(chevronSize, chevronSize));
    m_more->setSymbol(menuOnly ? QString() : QStringLiteral("chevron.down"));
    m_more->setTrailingSymbol(menuOnly ? QStringLiteral("chevron.down") : QString());
    if (menuOnly) {
        // setFixedWidth() in the other branch sets both bounds to 26, so both have to be lifted
        // again here.
        m_more->setMinimumWidth(0);
        m_more->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        m_more->setFixedWidth(26);
    }
    m_more->setAccessibleName(m_build ? tr("Other ways to implement") : tr("Implement in Claude Code"));
    // The footer travels as an int and is turned back into the enum inside fillMenu().
    fillMenu(m_build, hasCurrent, int(control.footer));
    // The frame is drawn by this widget, and its look depends on m_build.
    update();
}

void ImplementButton::refreshLater()
{
    // Not from inside the menu item that asked: rebuilding the menu deletes its items.
    QTimer::singleShot(0, this, &ImplementButton::refresh);
}

// Fills the menu from scratch. With \a vantoly the build item comes first and the footer is left
// out; without it the footer closes the menu.
void ImplementButton::fillMenu(bool vantoly, bool hasCurrent, int footer)
{
    m_menu->clear();
    const QString tool = QSettings().value(toolKey).toString();
    if (vantoly) {
        QAction *build = m_menu->addAction(Icon::symbol(QStringLiteral("sparkles"), palette().color(QPalette::WindowText), 12),
                                           tr("Vantoly builds it · draft PR"), this, &ImplementButton::startSession);
        build->setEnabled(!hasCurrent);
        m_menu->addSeparator();
    }
    m_menu->addAction(headerLine(
        tr("Or open %1 in Claude Code on your own account. Nothing runs until you press send.").arg(m_meta.key), m_menu));
    // \a mode is copied into the inner lambda, which runs long after this function has returned.
    // The default mark appears only where the main button hands off: with "web" saved, the item
    // reads "Claude Code on the web · default".
    const auto handoffItem = [&](const QString &title, const QString &mode, const QUrl &address) {
        QAction *item = m_menu->addAction(title + (!vantoly && tool == mode ? tr(" · default") : QString()), this,
                                          [this, mode] { handoff(mode); });
        item->setEnabled(!address.isEmpty());
        if (address.isEmpty())
            item->setToolTip(tr("The address of Claude Code isn't set up in this build."));
    };
    handoffItem(tr("Claude Code on the web"), QStringLiteral("web"), m_links.web);
    handoffItem(tr("Claude Code in my terminal"), QStringLiteral("terminal"), m_links.terminal);
    // A QMenu shows no tool tips by default, and the reason for a disabled item is given in one.
    m_menu->setToolTipsVisible(true);

    const QStringList repos = CodingRules::githubRepos(m_model.connectors().list().value_or(QList<Connector>()));
    // With one repository or none there is nothing to choose, so the section is left out.
    if (repos.size() >= 2) {
        const std::optional<QString> chosen =
            CodingRules::chosenRepo(QSettings().value(reposKey, QStringLiteral("{}")).toString(), m_model.project().id, repos);
        m_menu->addSection(tr("Repository for Claude Code"));
        for (const QString &repo : repos) {
            m_menu->addAction(plainMenuText(repo) + (repo == chosen ? tr(" · selected") : QString()), this, [this, repo] {
                QSettings settings;
                // The setting is read again at the click, so withRepo() starts from its present
                // value and not from the one the menu was built with.
                settings.setValue(reposKey, CodingRules::withRepo(settings.value(reposKey, QStringLiteral("{}")).toString(),
                                                                  m_model.project().id, repo));
                refreshLater();
            });
        }
    }
    if (vantoly)
        return;
    m_menu->addSeparator();
    const auto kind = CodingRules::Control::Footer(footer);
    if (kind == CodingRules::Control::Footer::switchOn) {
        // The one footer that can be chosen. m_nav is read at the click, so a setNav() after the
        // menu was filled still counts.
        m_menu->addAction(Icon::symbol(QStringLiteral("sparkles"), palette().color(QPalette::WindowText), 12),
                          tr("Let Vantoly build stories…"), this, [this] { m_nav.show(QStringLiteral("coding")); });
    } else {
        m_menu->addAction(CodingRules::footerText(kind))->setEnabled(false);
    }
}

void ImplementButton::handoff(const QString &mode)
{
    // Saved before the address is known, so the mode is remembered even when nothing can be
    // opened.
    QSettings().setValue(toolKey, mode);
    const auto file = m_model.files().constFind(m_id);
    // A story without a file goes by its key in the prompt.
    const QString fileName = file == m_model.files().cend() ? m_meta.key : file->name;
    const QString prompt =
        CodingRules::prompt(m_meta.key, m_model.project().name, m_meta.epic, storyText(), fileName);
    const QStringList repos = CodingRules::githubRepos(m_model.connectors().list().value_or(QList<Connector>()));
    const std::optional<QString> repo =
        CodingRules::chosenRepo(QSettings().value(reposKey, QStringLiteral("{}")).toString(), m_model.project().id, repos);
    // The two calls take their last two arguments in opposite order: prompt then repository for
    // the web, repository then prompt for the terminal.
    const QUrl address = mode == QLatin1String("web") ? CodingRules::webAddress(m_links.web, prompt, repo)
                                                      : CodingRules::terminalAddress(m_links.terminal, repo, prompt);
    refreshLater();
    if (!address.isEmpty())
        QDesktopServices::openUrl(address);
}

void ImplementButton::startSession()
{
    // m_sheet is non-null while a sheet exists, so a second click opens no second one.
    if (m_sheet || !m_opensSheet)
        return;
    const auto file = m_model.files().constFind(m_id);
    const std::optional<QString> name = file == m_model.files().cend() ? std::nullopt : std::optional(file->name);
    const QString title = CodingRules::storyTitle(storyText(), name, m_meta.key);
    m_sheet = new StartSessionSheet(m_styles, m_model, m_id, m_meta.key, title, window());
    if (m_account)
        m_sheet->setEmail(m_account->email());
    // Closing deletes the sheet, which sets the QPointer to null and lets the next click open a
    // new one.
    m_sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet->open();
}
