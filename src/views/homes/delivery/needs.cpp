/*
 * Lists the model's open needs as rows with buttons and passes on what the user presses to the
 * project's edits or to navigation. refresh() is the hub: it reads the needs, describes each row
 * in one string, and hands the strings to a lazy column that builds rows through needRow() and
 * actions(). A pressed push button starts the settling interval and then navigates, starts an edit
 * or marks the need in m_approving or m_nudged, which a queued refresh() then draws. actionState()
 * and actions() test the same conditions and have to change together. Failures end up in
 * showFailure(), which keeps the text for the next refresh.
 */
#include "views/homes/delivery/needs.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/chat_edits.h"
#include "core/edits/document_edits.h"
#include "core/edits/project_edits.h"
#include "core/edits/record_edits.h"
#include "core/homes/documents.h"
#include "core/project/project_model.h"
#include "views/controls/dot.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_rows.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/layouts/flex_flow.h"
#include "views/layouts/lazy_column.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStringBuilder>
#include <QStyleHints>

#include <algorithm>

namespace Homes::Delivery {

using Color::Token;
using Homes::HomeNeed;

namespace {

// There is no default case, so a compiler that warns about unhandled enumerators points here when
// a kind is added. The three kinds listed last share amber.
Token dotColor(HomeNeed::Kind kind)
{
    switch (kind) {
    case HomeNeed::Kind::blocked:
        return Token::stRed;
    case HomeNeed::Kind::review:
        return Token::stViolet;
    case HomeNeed::Kind::draft:
        return Token::stBlue;
    case HomeNeed::Kind::file:
        return Token::brand;
    case HomeNeed::Kind::approve:
    case HomeNeed::Kind::assign:
    case HomeNeed::Kind::changed:
        break;
    }
    return Token::stAmber;
}

// Leading spaces are skipped, so "  ST-4 Login" gives "ST-4". An empty title gives an empty
// string, as value(0) of an empty list does.
QString firstWord(const QString &title)
{
    return title.split(u' ', Qt::SkipEmptyParts).value(0);
}

} // namespace

QString decider(const ProjectModel &model, const QHash<QString, Person> &people)
{
    for (const Member &member : model.project().members) {
        if (!member.roles.contains(Role::po))
            continue;
        const auto person = people.constFind(member.personId);
        if (person != people.cend())
            return person->first();
        // The search ends at the first product owner even when their profile is not loaded: a
        // second one is not tried, and the fallback is returned.
        break;
    }
    return Needs::tr("the PO");
}

bool asksMe(const std::optional<QString> &note, const QString &first)
{
    // The empty name has to be ruled out before the search, because every string contains the
    // empty one and each note would then ask the user.
    return note && !first.isEmpty() && note->contains(first);
}

// Builds one of two looks and the menu they share. With an owner the button gets a row layout with
// face and name; without one it gets only a text and a font. Whether layout() exists is what
// sizeHint() and paintEvent() later go by, so a layout must not be added to the plain look.
OwnerPicker::OwnerPicker(const Context &context, const Risk &risk, const QString &label,
                         QWidget *parent)
    : PaintedButton(parent)
    , m_context(context)
    , m_risk(risk)
    , m_label(label.isEmpty() ? tr("Assign") : label)
    , m_menu(new QMenu)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(plainToolTip(tr("Owner of \u201c%1\u201d").arg(risk.title)));
    const QString owner = risk.owner.value_or(QString());
    if (!owner.isEmpty()) {
        auto *row = new QHBoxLayout(this);
        // The right margin of 21 is room for the chevron paintEvent() draws: 6 to the edge, 9 for
        // the symbol and 6 between it and the name.
        row->setContentsMargins(6, 4, 6 + 6 + 9, 4);
        row->setSpacing(6);
        auto *face = new OwnerFace(context, owner, 20);
        // The face and the name let the mouse through, so that presses on them reach the button.
        face->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(face);
        auto *name = new Text(context.theme, context.theme.area<HomeStyles>().note, Token::ink, owner);
        name->setMaximumWidth(180);
        name->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(name);
    } else {
        setText(m_label);
        // sizeHint() measures the label with this widget's font, so the font has to be the one the
        // label is painted in.
        setFont(context.theme.area<HomeStyles>().noteStrong);
    }

    const QString title = tr("Owner, from this project");
    m_menu->addSection(title);
    // The style sizes a menu by its items only and cuts a longer section title.
    QFont titleFont = m_menu->font();
    titleFont.setBold(true);
    m_menu->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(title) + 48);
    const QHash<QString, Person> people = context.account.people();
    for (const Member &member : context.model.project().members) {
        // A stakeholder who also has another role is listed. A member without roles is not, since
        // any_of over an empty list is false.
        const bool works = std::any_of(member.roles.cbegin(), member.roles.cend(),
                                       [](Role role) { return role != Role::stakeholder; });
        const auto person = people.constFind(member.personId);
        if (!works || person == people.cend())
            continue;
        QAction *item = m_menu->addAction(plainMenuText(person->name));
        item->setData(member.personId);
        // A risk holds its owner as a name, so the present owner is found by comparing names, and
        // assign() is given a name too.
        if (person->name == owner) {
            item->setCheckable(true);
            item->setChecked(true);
            item->setIcon(Icon::symbol(QStringLiteral("checkmark"), context.theme.styles().colors[Token::ink], 12));
        }
        const QString name = person->name;
        // The returned task is dropped: a QCoro task starts at once and runs on without being
        // awaited.
        connect(item, &QAction::triggered, this, [this, name] { assign(name); });
    }
    setMenu(m_menu);
    // paintEvent() picks its background by the hover state, so a change of it needs a repaint.
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
}

OwnerPicker::~OwnerPicker()
{
    // The menu was made without a parent, so nothing else here would delete it.
    delete m_menu;
}

QSize OwnerPicker::sizeHint() const
{
    if (layout())
        return layout()->sizeHint();
    // 10 before the symbol, 11 for it, 6 after it, the label, and 10 at the end: a label 80 wide
    // makes 117. paintEvent() starts the label at 27, the sum of the first three, so the two have
    // to change together.
    return {10 + 11 + 6 + fontMetrics().horizontalAdvance(m_label) + 10, 28};
}

QSize OwnerPicker::minimumSizeHint() const
{
    return sizeHint();
}

void OwnerPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (layout()) {
        if (isHovered()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors[Token::hover]);
            painter.drawRoundedRect(shape, 6, 6);
        }
        Icon::symbol(QStringLiteral("chevron.down"), colors[Token::muted], 9)
            .paint(&painter, QRect(width() - 6 - 9, (height() - 9) / 2, 9, 9));
        return;
    }
    painter.setPen(QPen(colors[Token::lineStrong], 1));
    painter.setBrush(colors[isHovered() ? Token::hover : Token::bg]);
    painter.drawRoundedRect(shape, 7, 7);
    Icon::symbol(QStringLiteral("person"), colors[Token::ink], 11).paint(&painter, QRect(10, (height() - 11) / 2, 11, 11));
    painter.setPen(colors[Token::ink]);
    painter.drawText(QRect(27, 0, width() - 27, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
}

// Has to be called before an owner is picked: assign() copies both at its start, so a later call
// does not reach an assignment that is already running.
void OwnerPicker::reportOutcomes(QObject *receiver, std::function<void(const std::optional<QString> &)> report)
{
    m_receiver = receiver;
    m_report = std::move(report);
}

// Takes the name by value, because the coroutine goes on after the menu action that started it has
// returned. Once the await is over only the local copies are used.
QCoro::Task<> OwnerPicker::assign(QString owner)
{
    // Kept apart from the picker, which the owner set meanwhile may have rebuilt away.
    const QPointer<QObject> receiver = m_receiver;
    const std::function<void(const std::optional<QString> &)> report = m_report;
    // The line of an earlier failure goes as soon as a new try starts.
    if (receiver && report)
        report(std::nullopt);
    try {
        co_await ProjectEdits::of(m_context.model).records().assignRisk(m_risk, owner);
        if (receiver && report)
            report(std::nullopt);
    } catch (const std::exception &error) {
        if (receiver && report)
            report(tr("Couldn't assign it: %1").arg(errorMessage(error)));
    }
}

// Leaves the widget empty: the panel and its content are made by the first refresh().
Needs::Needs(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Null has two meanings: the key is not listed, or its row is not built yet. The index fits
// because refresh() fills m_order and the list from the same needs in the same order.
QWidget *Needs::row(const QString &key) const
{
    const qsizetype index = m_order.indexOf(key);
    return index < 0 ? nullptr : m_list->widget(index);
}

QStringList Needs::keys() const
{
    return m_order;
}

// The result is part of the string a row is kept by. Whatever actions() reads besides the need has
// to show up here, or a row would stay with outdated buttons.
QString Needs::actionState(const HomeNeed &need, const QString &deciderName, const QString &myFirst) const
{
    ProjectModel &model = m_context.model;
    const std::optional<QString> &open = need.open;
    using Kind = HomeNeed::Kind;
    switch (need.kind) {
    case Kind::approve:
        return m_approving.contains(need.key) ? QStringLiteral("approving") : QString();
    case Kind::blocked: {
        const FileRow file = open ? model.files().value(*open) : FileRow();
        // A question to the user comes before the nudge, so a need they can answer themselves
        // offers no nudge.
        if (open && file.story && asksMe(file.story->note, myFirst))
            return QStringLiteral("answer");
        // The name is included because the button shows it. Pressing turns "nudge Ada" into
        // "nudged Ada", which is what makes refresh() build the row anew.
        return (m_nudged.contains(need.key) ? QStringLiteral("nudged ") : QStringLiteral("nudge ")) + deciderName;
    }
    case Kind::assign: {
        const auto risk = m_risks.constFind(need.key);
        // The whole risk goes in, since the picker holds a copy of it: a change to any field
        // written to the JSON gives a new picker.
        return risk == m_risks.cend() ? QString() : QJsonDocument(risk->toJson()).toJson(QJsonDocument::Compact);
    }
    case Kind::draft:
        return open && model.files().contains(*open) && model.files().value(*open).kind == QLatin1String("markdown")
                       && Homes::docState(model, *open) == Homes::DocState::empty
                   ? QStringLiteral("draft")
                   : QStringLiteral("open");
    case Kind::review:
    case Kind::changed:
    case Kind::file:
        break;
    }
    return {};
}

void Needs::refresh()
{
    Theme &theme = m_context.theme;
    const std::optional<Person> me = m_context.account.me();
    const QList<HomeNeed> needs = Homes::needs(m_context.model, me);
    const QString deciderName = decider(m_context.model, m_context.account.people());
    // Without a loaded profile the model's short name for the user stands in, for finding them in
    // notes.
    const QString myFirst = me ? me->first() : m_context.model.meShort();
    // Filled before any row is described or built, because actionState() and actions() look up an
    // assign need's key in it.
    m_risks.clear();
    for (const Risk &risk : m_context.model.risks())
        m_risks.insert(risk.id, risk);

    // Made once and kept, so that rows already built live through later refreshes.
    if (!m_content) {
        m_content = new QWidget;
        auto *column = new QVBoxLayout(m_content);
        column->setContentsMargins(16, 0, 16, 12);
        column->setSpacing(0);
        m_empty = new Text(theme, theme.area<HomeStyles>().body, Token::text2, tr("Nothing waiting on you."));
        m_empty->setContentsMargins(0, 8, 0, 8);
        column->addWidget(m_empty);
        m_list = new LazyColumn;
        column->addWidget(m_list);
        m_failureText = new Text(theme, theme.area<HomeStyles>().failure, Token::stRed);
        m_failureText->setWrapping();
        column->addWidget(m_failureText);
    }
    // A row is built only near the view, and kept while its need and what its actions show stay.
    const QStringList before = m_order;
    QStringList items;
    m_order.clear();
    for (const HomeNeed &need : needs)
        m_order.append(need.key);
    // Rows move unless the list only grew or shrank at its end.
    const auto startsWith = [](const QStringList &list, const QStringList &start) {
        return list.size() >= start.size() && std::equal(start.cbegin(), start.cend(), list.cbegin());
    };
    // From a, b, c to b, c neither list starts with the other, so the rows have moved and presses
    // are held back. From a, b to a, b, c nothing moved, and an unchanged list counts as its own
    // start.
    if (!startsWith(m_order, before) && !startsWith(before, m_order))
        settle();
    // Goes over a copy, because removing from a set while iterating over it would invalidate the
    // iteration. Dropping the key lets a need that comes back later start with a button that is
    // not busy.
    for (const QString &key : QSet<QString>(m_approving)) {
        if (!m_order.contains(key))
            m_approving.remove(key);
    }
    // Each row's key in one piece.
    items.reserve(needs.size());
    // The zero character keeps neighbouring parts apart: without it "ab" before "c" and "a" before
    // "bc" would give the same string, and a changed row would be kept.
    const QChar gap(0);
    for (const HomeNeed &need : needs) {
        items.append(need.key % gap % actionState(need, deciderName, myFirst) % gap % need.title % gap % need.sub % gap
                     % need.open.value_or(QString()) % gap % QString::number(need.version.value_or(0)));
    }
    m_empty->setVisible(needs.isEmpty());
    // The first function holds copies of the needs and names, since the column calls it whenever a
    // row comes near the view, which may be long after this refresh.
    m_list->setItems(
        items,
        [this, needs, deciderName, myFirst](qsizetype index) {
            QWidget *row = needRow(needs.at(index), deciderName, myFirst);
            // The first row has no line above it. This relies on needRow() putting a Rule into
            // every row; findChild() would otherwise return null.
            row->findChild<Rule *>()->setVisible(index > 0);
            return row;
        },
        [](qsizetype, int) { return 56; });
    // Kept rows do not pass through the function above again, so their lines are set here. When a,
    // b becomes b, the row of b is kept and has to lose its line. Rows not built yet are null and
    // are skipped.
    for (qsizetype i = 0; i < m_list->count(); ++i) {
        if (QWidget *row = m_list->widget(i))
            row->findChild<Rule *>()->setVisible(i > 0);
    }
    // Also hides the failure line right after it is made, when there is no failure to show.
    showFailure(m_failure);

    const std::optional<QString> hint = needs.isEmpty() ? std::nullopt : std::optional(tr("%1 open").arg(needs.size()));
    // On the first refresh m_panel is null, so a panel is made even when the hint is none and
    // equals m_hint. Later, going from "3 open" to "2 open" replaces it. The content has to leave
    // the old panel before the delete, which would otherwise take all rows with it.
    if (!m_panel || hint != m_hint) {
        // The panel's header is built with its hint: a new count gets a new panel around the same rows.
        m_content->setParent(nullptr);
        delete m_panel;
        m_panel = new Panel(theme, tr("Needs decision"), hint, nullptr, m_content, this);
        layout()->addWidget(m_panel);
        m_hint = hint;
    }
}

void Needs::showFailure(const std::optional<QString> &failure)
{
    // Stored before the check for the label, so a failure told before the first refresh() is shown
    // by it.
    m_failure = failure;
    if (!m_failureText)
        return;
    m_failureText->setText(failure.value_or(QString()));
    m_failureText->setVisible(failure.has_value());
}

// Stacks a line over the dot, the texts and the actions. The row is returned without a parent, for
// the list to place.
QWidget *Needs::needRow(const HomeNeed &need, const QString &deciderName, const QString &myFirst)
{
    Theme &theme = m_context.theme;
    auto *row = new QWidget;
    auto *rowColumn = new QVBoxLayout(row);
    rowColumn->setContentsMargins(0, 0, 0, 0);
    rowColumn->setSpacing(0);
    rowColumn->addWidget(inThemeColor(new Rule({}), theme, Token::line));
    auto *line = new QWidget;
    rowColumn->addWidget(line);
    auto *flex = new FlexFlow(14, 8, line);
    flex->setContentsMargins(0, 10, 0, 10);
    flex->addWidget(inThemeColor(new Dot({{}, 7}), theme, dotColor(need.kind)));

    auto *block = new QWidget;
    auto *texts = new QVBoxLayout(block);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *title = new Text(theme, theme.area<HomeStyles>().itemTitle, Token::ink, need.title);
    title->setWrapping();
    texts->addWidget(title);
    // An empty sub gets no label, which would leave a blank line and its spacing under the title.
    if (!need.sub.isEmpty()) {
        auto *sub = new Text(theme, theme.area<HomeStyles>().note, Token::muted, need.sub);
        sub->setWrapping();
        texts->addWidget(sub);
    }
    flex->addWidget(block);
    flex->flex(block, 1, 220);

    auto *actionsHost = new QWidget;
    auto *actionsRow = new QHBoxLayout(actionsHost);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(6);
    for (QWidget *action : actions(need, deciderName, myFirst)) {
        // Only the actions are filtered, so eventFilter() never sees presses on the rest of the
        // row.
        action->installEventFilter(this);
        actionsRow->addWidget(action, 0, Qt::AlignVCenter);
    }
    flex->addWidget(actionsHost);
    return row;
}

// The widgets are returned without a parent and needRow() adds them to its layout. An empty list
// is a valid answer and leaves a row with texts only.
QList<QWidget *> Needs::actions(const HomeNeed &need, const QString &deciderName, const QString &myFirst)
{
    Theme &theme = m_context.theme;
    ProjectModel &model = m_context.model;
    const HomeNav &nav = m_context.nav;
    const std::optional<QString> open = need.open;
    // Makes a secondary button that settles before it acts, since the action may change what lies
    // under the mouse.
    const auto plain = [&](const QString &title, std::function<void()> act) {
        auto *button = new PushButton(theme.area<HomeStyles>().secondary, title);
        connect(button, &QAbstractButton::clicked, this, [this, act = std::move(act)] {
            settle();
            act();
        });
        return button;
    };
    const auto openIt = [&nav, open] {
        if (open)
            nav.open(*open);
    };
    using Kind = HomeNeed::Kind;
    switch (need.kind) {
    case Kind::approve: {
        auto *approveButton = new PushButton(theme.styles().limeSmall, tr("Approve"));
        // A row built anew while its approval runs gets a busy button from the start.
        approveButton->setBusy(m_approving.contains(need.key));
        const QString key = need.key;
        const std::optional<qint64> version = need.version;
        connect(approveButton, &QAbstractButton::clicked, this, [this, approveButton, key, open, version] {
            // Without a file or a version there is nothing to approve, and a key already in
            // m_approving would be approved twice.
            if (!open || !version || m_approving.contains(key))
                return;
            settle();
            // Busy at once, as the refresh that shows it comes only after the click. The key has
            // to be in m_approving before approve() is called: that runs straight away up to its
            // first suspension, and a failure there removes the key again.
            approveButton->setBusy(true);
            m_approving.insert(key);
            approve(key, *open, *version);
            // The row shows its approval from now on, so that its end makes a new one.
            QMetaObject::invokeMethod(this, &Needs::refresh, Qt::QueuedConnection);
        });
        return {plain(tr("Review"), openIt), approveButton};
    }
    case Kind::blocked: {
        const FileRow file = open ? model.files().value(*open) : FileRow();
        if (open && file.story && asksMe(file.story->note, myFirst)) {
            // "ST-12 Login page" gives "Answer for ST-12: ".
            const QString prompt = tr("Answer for %1: ").arg(firstWord(need.title));
            return {plain(tr("Answer"), [&nav, open, prompt] {
                nav.open(*open);
                nav.chat(prompt);
            })};
        }
        if (m_nudged.contains(need.key)) {
            auto *note = new IconLabel(theme, QStringLiteral("checkmark"), tr("Nudged %1").arg(deciderName), 4, 10);
            note->setFont(theme.area<HomeStyles>().note);
            note->setToken(Token::muted);
            note->setMinimumHeight(28);
            note->setToolTip(plainToolTip(tr("Vantoly added it to %1's queue.").arg(deciderName)));
            return {note};
        }
        // Both are copies, because `need` no longer exists when the button is pressed.
        const QString key = need.key;
        const QString line = QStringLiteral("nudged %1 about %2").arg(deciderName, firstWord(need.title));
        return {plain(tr("Nudge %1").arg(deciderName), [this, key, line, open] {
            ProjectEdits::of(m_context.model).records().log(line, open);
            // Unlike m_approving this set is not pruned by refresh(), so a need that goes and
            // returns still shows as nudged.
            m_nudged.insert(key);
            // The pressed button goes with the rows: they are rebuilt once its click is over.
            QMetaObject::invokeMethod(this, &Needs::refresh, Qt::QueuedConnection);
        })};
    }
    case Kind::assign: {
        const auto risk = m_risks.constFind(need.key);
        // Without its risk there is nothing to give an owner to, and the row has no action.
        if (risk == m_risks.cend())
            return {};
        auto *picker = new OwnerPicker(m_context, *risk, tr("Assign owner"));
        // The receiver is this list and not the picker, so the outcome still arrives when the
        // picker's row has been rebuilt.
        picker->reportOutcomes(this, [this](const std::optional<QString> &failure) { showFailure(failure); });
        return {picker};
    }
    case Kind::review:
    case Kind::changed:
        return {plain(tr("Open"), openIt)};
    case Kind::draft: {
        // The same test as in actionState(). The file is looked up before its kind is read, and
        // the document's state is asked for markdown only.
        const bool empty = open && model.files().contains(*open)
                           && model.files().value(*open).kind == QLatin1String("markdown")
                           && Homes::docState(model, *open) == Homes::DocState::empty;
        if (!empty)
            return {plain(tr("Open"), openIt)};
        auto *draftButton = new PushButton(theme.styles().limeSmall, tr("Draft with Vantoly"));
        connect(draftButton, &QAbstractButton::clicked, this, [this, open] {
            settle();
            // `open` holds a value here, because the test for an empty document begins with it.
            m_context.nav.open(*open);
            draft(*open);
        });
        return {draftButton};
    }
    case Kind::file:
        return {plain(tr("Choose"), [&nav] { nav.chat(); })};
    }
    return {};
}

void Needs::settle()
{
    // Starting a running timer restarts it, so the interval counts from the latest call.
    m_settling.start();
}

// Returning true swallows the press, so the button does not start a click. Qt sends the second
// press of a double click as MouseButtonDblClick, hence both types. The timer is invalid until the
// first settle(), and its elapsed time means nothing before that. With an interval of 400 ms, a
// press 250 ms after an action is dropped and one after 450 ms goes through. Keys are not held
// back.
bool Needs::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) && m_settling.isValid()
        && m_settling.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval())
        return true;
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<> Needs::approve(QString key, QString fileId, qint64 version)
{
    QPointer self(this);
    // A new try takes the last one's failure line away at once.
    showFailure(std::nullopt);
    try {
        // On success the row stays busy until the approved draft's need goes.
        co_await ProjectEdits::of(m_context.model).documents().approve(fileId, version);
        // The list may have been destroyed during the await, so no member is touched before this
        // check, here and in the handler below.
        if (!self)
            co_return;
        showFailure(std::nullopt);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // The key goes before refresh(), so that the row's string changes from "approving" to none
        // and the row is built again with a button that can be pressed.
        m_approving.remove(key);
        showFailure(tr("Couldn't approve it: %1").arg(errorMessage(error)));
        refresh();
    }
}

QCoro::Task<> Needs::draft(QString fileId)
{
    // No member is used after the await, so this needs no guard like the one in approve().
    co_await ProjectEdits::of(m_context.model).chat().draft(fileId);
}

} // namespace Homes::Delivery
