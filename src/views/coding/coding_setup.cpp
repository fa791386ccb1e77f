/*
 * Shows a project's coding settings either as a one-line summary or as a form, and stores what the
 * form holds. Edits live in members and input widgets until save() sends them; refresh() derives
 * the whole display from these and from the model's stored settings, so a change of state is
 * followed by a call to it. Repositories are listed and settings saved by coroutines that report
 * back through callbacks, provided the widget still exists. A counter drops the answers of
 * outdated listings, and fit() chooses the column counts from the width.
 */
#include "views/coding/coding_setup.h"

#include "core/backend/error_text.h"
#include "core/coding/coding_rules.h"
#include "core/coding/project_coding.h"
#include "core/project/project_model.h"
#include "views/coding/coding_style.h"
#include "views/controls/dot.h"
#include "views/controls/label_p.h"
#include "views/controls/layout_button.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/layouts/field_grid.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

namespace {

// The side margin of both the summary and the form; fit() subtracts it twice to get the width left
// for the grids.
constexpr int setupInset = 16;

// Reports one listing through done(), with either the names or a failure text set. The arguments
// are taken by value because the coroutine can outlive the call that started it.
QCoro::Task<> listRepos(QString connectorId, QPointer<CodingSetup> setup,
                        std::function<void(std::optional<QStringList>, std::optional<QString>)> done)
{
    std::optional<QStringList> repos;
    std::optional<QString> failure;
    try {
        repos = co_await ProjectCoding::repos(connectorId);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    // Tested after the wait, as the widget may be gone by then. The callback relies on this test
    // and uses its own pointer without another.
    if (setup)
        done(repos, failure);
}

// Stores the settings and calls done() with the error text, or with nothing when no error was
// thrown. The strings are copies, so edits made in the form meanwhile do not change what is being
// saved.
QCoro::Task<> saveSettings(QPointer<ProjectCoding> coding, bool enabled, QString connectorId, QString repo, QString base,
                           QString size, QPointer<CodingSetup> setup, std::function<void(const std::optional<QString> &)> done)
{
    std::optional<QString> failure;
    try {
        if (coding)
            co_await coding->saveSettings(enabled, connectorId, repo, base, size);
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    if (setup)
        done(failure);
}

QWidget *labelled(const QString &label, QWidget *control, const CodingStyle &s, QLabel *below = nullptr)
{
    // Made without a parent; the layout that the box is added to takes ownership.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(styledLabel(label, s.small, s.muted));
    column->addWidget(control);
    if (below)
        column->addWidget(below);
    return box;
}

QToolButton *plainButton()
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// Builds both faces, fills the fields from the stored settings, then connects the signals and
// calls refresh() and loadRepos() last, when the widgets they touch exist. The connectors are
// moved into m_connectors, so the body must read the member and not the parameter.
CodingSetup::CodingSetup(const Styles &styles, ProjectModel &model, QList<Connector> connectors, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_model(model)
    , m_connectors(std::move(connectors))
    , m_links(CodingLinks::fromConfig())
    , m_summaryBox(new QWidget)
    , m_form(new QWidget)
    , m_dot(new Dot({{}, 8}))
    , m_sentence(plainLabel(QString()))
    , m_settings(new PushButton(styles.quiet, tr("Settings")))
    , m_offNote(plainLabel(tr("The tech lead or the PM switches it on here.")))
    , m_switch(new LayoutButton)
    , m_switchMark(new QLabel)
    , m_switchTitle(plainLabel(tr("Vantoly may push branches and open draft pull requests")))
    , m_switchNote(plainLabel(tr("Only its own vantoly/ branches. It never touches the main branch and never merges; your team "
                                 "reviews every pull request.")))
    , m_fields(new FieldGrid({1, 1}, 12, 12))
    , m_connection(new QComboBox)
    , m_repoPicker(new QComboBox)
    , m_repoField(new QLineEdit)
    , m_reposFailure(plainLabel(QString()))
    , m_branch(new QLineEdit)
    , m_boxes(new FieldGrid({1, 1, 1}, 8, 8))
    , m_boxNote(plainLabel(QString()))
    , m_commits(plainLabel(QString()))
    , m_failureLabel(plainLabel(QString()))
    , m_save(new PushButton(styles.limeSmall, tr("Save")))
    , m_cancel(plainButton())
    , m_warning(plainLabel(tr("Running sessions stop and keep their work on their branches. Open drafts stay open.")))
{
    const CodingStyle s = CodingStyle::build(styles.colors);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_summaryBox);
    column->addWidget(m_form);

    auto *summary = new QHBoxLayout(m_summaryBox);
    summary->setContentsMargins(setupInset, 12, setupInset, 12);
    summary->setSpacing(12);
    summary->addWidget(m_dot, 0, Qt::AlignVCenter);
    m_sentence->setWordWrap(true);
    summary->addWidget(m_sentence, 1);
    summary->addWidget(m_settings);
    summary->addWidget(m_offNote);

    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(setupInset, setupInset, setupInset, setupInset);
    form->setSpacing(16);
    auto *switchRow = new QHBoxLayout(m_switch);
    switchRow->setContentsMargins(0, 0, 0, 0);
    switchRow->setSpacing(10);
    switchRow->addWidget(m_switchMark, 0, Qt::AlignTop);
    auto *switchText = new QVBoxLayout;
    switchText->setSpacing(2);
    switchText->addWidget(m_switchTitle);
    m_switchNote->setWordWrap(true);
    switchText->addWidget(m_switchNote);
    switchRow->addLayout(switchText, 1);
    form->addWidget(m_switch);
    // The grids take the width they are given; fit() picks their columns from it.
    auto *fields = new QWidget;
    fields->setLayout(m_fields);
    fields->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *repository = new QWidget;
    auto *repoColumn = new QVBoxLayout(repository);
    repoColumn->setContentsMargins(0, 0, 0, 0);
    repoColumn->setSpacing(4);
    // Picker and field share one cell and refresh() shows one of them. The field holds the chosen
    // name even while hidden: save() and repo() read it, not the picker.
    repoColumn->addWidget(m_repoPicker);
    repoColumn->addWidget(m_repoField);
    m_reposFailure->setWordWrap(true);
    repoColumn->addWidget(m_reposFailure);
    m_fields->addWidget(labelled(tr("Connection"), m_connection, s));
    m_fields->addWidget(labelled(tr("Repository"), repository, s));
    form->addWidget(fields);
    m_branch->setPlaceholderText(tr("The repository's default branch"));
    QWidget *branch = labelled(tr("Branch to start from"), m_branch, s);
    branch->setMaximumWidth(380);
    form->addWidget(branch);

    auto *boxes = new QWidget;
    auto *boxColumn = new QVBoxLayout(boxes);
    boxColumn->setContentsMargins(0, 0, 0, 0);
    boxColumn->setSpacing(6);
    boxColumn->addWidget(styledLabel(tr("Dev box"), s.small, s.muted));
    auto *cards = new QWidget;
    cards->setLayout(m_boxes);
    cards->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    for (const CodeBox::Size &size : CodeBox::sizes()) {
        auto *card = new LayoutButton;
        // The object name carries the size's id, which refresh() compares with m_size to mark the
        // chosen card.
        card->setObjectName(size.id);
        auto *edge = new QVBoxLayout(card);
        edge->setContentsMargins(0, 0, 0, 0);
        auto *face = new QFrame;
        // This name and "radio" below are looked up by refresh() through findChild(), and the
        // style sheet selects on it too; renaming one means changing both places.
        face->setObjectName(QStringLiteral("face"));
        edge->addWidget(face);
        auto *inside = new QVBoxLayout(face);
        inside->setContentsMargins(12, 8, 12, 8);
        inside->setSpacing(2);
        auto *top = new QHBoxLayout;
        top->setSpacing(8);
        auto *radio = new QLabel;
        radio->setObjectName(QStringLiteral("radio"));
        top->addWidget(radio);
        top->addWidget(styledLabel(size.label, s.bodyMedium, s.ink), 1);
        inside->addLayout(top);
        QLabel *hardware = styledLabel(tr("%1 · %2 credits an hour while running").arg(size.hardware).arg(size.creditsAnHour),
                                       s.small, s.muted);
        hardware->setWordWrap(true);
        inside->addWidget(hardware);
        inside->addStretch(1);
        // The id is copied into the lambda, as the loop's reference does not last until a click.
        connect(card, &QAbstractButton::clicked, this, [this, id = size.id] { chooseSize(id); });
        m_boxes->addWidget(card);
        m_boxCards.append(card);
    }
    boxColumn->addWidget(cards);
    m_boxNote->setWordWrap(true);
    boxColumn->addWidget(m_boxNote);
    form->addWidget(boxes);
    m_commits->setContentsMargins(12, 8, 12, 8);
    m_commits->setWordWrap(true);
    m_commits->setAutoFillBackground(true);
    form->addWidget(labelled(tr("Commits and pull requests"), m_commits, s));
    m_failureLabel->setWordWrap(true);
    form->addWidget(m_failureLabel);
    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addWidget(m_save);
    m_cancel->setText(tr("Cancel"));
    actions->addWidget(m_cancel);
    m_warning->setWordWrap(true);
    actions->addWidget(m_warning, 1);
    actions->addStretch(0);
    form->addLayout(actions);

    // Start from what is stored.
    const std::optional<CodeSettings> &stored = model.coding().settings();
    m_enabled = stored && stored->enabled;
    // The stored connection comes first, then the first connector, then an empty id, with which
    // loadRepos() asks for nothing.
    m_connectorId = stored && stored->connectorId ? *stored->connectorId
        : m_connectors.isEmpty()                  ? QString()
                                                  : m_connectors.first().id;
    m_repoField->setText(stored ? stored->repo.value_or(QString()) : QString());
    m_branch->setText(stored ? stored->baseBranch.value_or(QString()) : QString());
    // Has to be the id of one of the sizes above for a card to appear chosen.
    m_size = stored ? stored->boxSize : QStringLiteral("small");
    // Starts open while coding is off or was not set up; refresh() still shows the summary to a
    // member who may not change it.
    m_open = !stored || !stored->enabled;
    for (const Connector &connector : std::as_const(m_connectors)) {
        const auto account = connector.settings.constFind(QStringLiteral("account"));
        m_connection->addItem(CodeBox::hostName(connector.provider)
                                  + (account == connector.settings.cend() ? QString() : QStringLiteral(" · ") + *account),
                              connector.id);
    }
    // A stored connection missing from the list gives -1, which leaves the box without a selection
    // while m_connectorId keeps the stored id.
    m_connection->setCurrentIndex(m_connection->findData(m_connectorId));
    // The pickers take the width of their cell, not of their longest entry.
    for (QComboBox *picker : {m_connection, m_repoPicker}) {
        picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        picker->setMinimumContentsLength(8);
    }

    connect(m_switch, &QAbstractButton::clicked, this, [this] {
        // Changes the form's own state; the stored setting stays as it is until save().
        m_enabled = !m_enabled;
        refresh();
    });
    // activated() comes from the user's choice and not from setCurrentIndex(), so filling the
    // boxes in code starts no listing.
    connect(m_connection, &QComboBox::activated, this, [this] {
        m_connectorId = m_connection->currentData().toString();
        loadRepos();
    });
    connect(m_repoPicker, &QComboBox::activated, this, [this] {
        // Copies the choice into the field, where save() and the check for an empty name look for
        // it.
        m_repoField->setText(m_repoPicker->currentData().toString());
        refresh();
    });
    // textEdited() is silent for setText(), so the code can fill the field without running
    // refresh() again.
    connect(m_repoField, &QLineEdit::textEdited, this, &CodingSetup::refresh);
    connect(m_settings, &QAbstractButton::clicked, this, [this] {
        // Set before loadRepos(), which returns early while the form is closed.
        m_open = true;
        refresh();
        loadRepos();
    });
    connect(m_cancel, &QToolButton::clicked, this, [this] {
        m_open = false;
        refresh();
    });
    connect(m_save, &QAbstractButton::clicked, this, &CodingSetup::save);
    // Brings in settings and a plan that changed elsewhere, since refresh() reads both from the
    // model each time.
    connect(&model.coding(), &ProjectCoding::planChanged, this, &CodingSetup::refresh);
    // Called on its own first, because loadRepos() can return without refreshing.
    refresh();
    loadRepos();
}

void CodingSetup::setPeople(const QHash<QString, Person> &people)
{
    m_people = people;
    refresh();
}

void CodingSetup::setLinks(CodingLinks links)
{
    m_links = std::move(links);
    refresh();
}

bool CodingSetup::isFormOpen() const
{
    // Asks whether refresh() hid the form, which also holds before the window is on screen.
    return !m_form->isHidden();
}

QString CodingSetup::summary() const
{
    return m_sentence->text();
}

QString CodingSetup::failure() const
{
    return m_failure.value_or(QString());
}

QString CodingSetup::reposError() const
{
    return m_reposError.value_or(QString());
}

QString CodingSetup::repo() const
{
    return m_repoField->text();
}

bool CodingSetup::fieldsSideBySide() const
{
    // The width is a nominal one, as just the number of columns matters here.
    return m_fields->columns(100).size() == 2;
}

int CodingSetup::boxColumns() const
{
    return int(m_boxes->columns(100).size());
}

QString CodingSetup::commitsNote() const
{
    return m_commits->text();
}

void CodingSetup::chooseSize(const QString &id)
{
    m_size = id;
    refresh();
}

void CodingSetup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fit();
}

void CodingSetup::fit()
{
    // At a width of 520 the inner width is 488: the two fields stand side by side, while the box
    // cards stay stacked. From 592 on, 560 inside, the cards go in a row of three.
    const int inner = width() - 2 * setupInset;
    const bool two = inner >= 480;
    // Weights are set when the count changes, so a resize that crosses no threshold does not lay
    // the grid out again.
    if (fieldsSideBySide() != two)
        m_fields->setWeights(two ? QList<qreal>{1, 1} : QList<qreal>{1});
    const int columns = inner >= 560 ? 3 : 1;
    if (boxColumns() != columns)
        m_boxes->setWeights(columns == 3 ? QList<qreal>{1, 1, 1} : QList<qreal>{1});
}

void CodingSetup::paintEvent(QPaintEvent *)
{
    const CodingStyle s = CodingStyle::build(m_styles.colors);
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()), {s.panel, s.line, qreal(s.cardRadius)});
}

void CodingSetup::refresh()
{
    const CodingStyle s = CodingStyle::build(m_styles.colors);
    const std::optional<CodeSettings> &stored = m_model.coding().settings();
    const bool canSetUp = CodingRules::maySetUp(m_model.project().member(m_model.meId()));
    // Both the wish and the right are needed, so a member who loses the right falls back to the
    // summary even with m_open set.
    const bool formShown = m_open && canSetUp;
    m_form->setVisible(formShown);
    m_summaryBox->setVisible(!formShown);

    // Summary.
    const bool on = stored && stored->enabled;
    m_dot->setColor(on ? s.green : s.lineStrong);
    QString sentence;
    if (on) {
        sentence = tr("On · %1 · %2 box").arg(stored->repo.value_or(QString()), CodeBox::label(stored->boxSize));
        // An unset updatedBy is treated like a person not found: both end at cend() and the name
        // is left out.
        const auto person = stored->updatedBy ? m_people.constFind(*stored->updatedBy) : m_people.cend();
        if (person != m_people.cend())
            sentence += tr(" · switched on by %1").arg(CodingRules::firstName(person->name));
    } else {
        sentence = tr("Off. Vantoly doesn't write code in this project.");
    }
    dressLabel(m_sentence, s.body, s.ink);
    m_sentence->setText(sentence);
    m_settings->setVisible(canSetUp);
    // For members without the right, and just while coding is off; when it is on, the sentence
    // alone is shown.
    m_offNote->setVisible(!canSetUp && !on);
    dressLabel(m_offNote, s.body, s.muted);

    // Form.
    m_switch->setHeldState(m_enabled);
    m_switchMark->setPixmap(Icon::symbol(m_enabled ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                         m_enabled ? s.brandText : s.muted, 15)
                                .pixmap(15));
    dressLabel(m_switchTitle, s.bodyMedium, s.ink);
    dressLabel(m_switchNote, s.body, s.text2);
    // Three states: a list shows the picker; an error shows the field for typing a name; neither
    // means the listing has not arrived, and the field's placeholder says "Loading…" if it is
    // empty.
    m_repoPicker->setVisible(m_repos.has_value());
    m_repoField->setVisible(!m_repos.has_value());
    m_repoField->setPlaceholderText(m_reposError ? tr("owner/name") : tr("Loading…"));
    if (m_repos) {
        m_repoPicker->clear();
        // The entry stands in for a repository but carries empty data, so choosing it leaves the
        // name empty.
        if (m_repos->isEmpty())
            m_repoPicker->addItem(tr("No repositories this connection can see"), QString());
        for (const QString &name : std::as_const(*m_repos))
            m_repoPicker->addItem(name, name);
        // A name that is not in the list gives -1 and falls to entry 0. The callback in
        // loadRepos() has already moved the field to the first name in that case, so the two
        // agree.
        m_repoPicker->setCurrentIndex(std::max(0, m_repoPicker->findData(m_repoField->text())));
    }
    m_reposFailure->setVisible(m_reposError.has_value());
    dressLabel(m_reposFailure, s.hint, s.red);
    m_reposFailure->setText(m_reposError.value_or(QString()));
    for (LayoutButton *card : std::as_const(m_boxCards)) {
        const bool chosen = card->objectName() == m_size;
        card->findChild<QLabel *>(QStringLiteral("radio"))
            ->setPixmap(Icon::symbol(chosen ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                                     chosen ? s.brandText : s.muted, 12)
                            .pixmap(12));
        // The selector names the one frame because QLabel is a QFrame too; a plain QFrame rule
        // would draw the border around the labels inside as well.
        card->findChild<QFrame *>(QStringLiteral("face"))
            ->setStyleSheet(QStringLiteral("QFrame#face { border: 1px solid %1; border-radius: 8px; }").arg((chosen ? s.ink : s.line).name()));
    }
    dressLabel(m_boxNote, s.small, s.muted);
    m_boxNote->setText(tr("One box for the project, shared by its sessions (%1 at once on your plan). It switches itself off "
                          "when nothing runs, and a new size applies the next time it starts.")
                           .arg(CodeBox::concurrency(m_model.coding().plan())));
    // Stays unset when no connector has the chosen id, and the text below then says "PR".
    std::optional<QString> provider;
    for (const Connector &connector : std::as_const(m_connectors)) {
        if (connector.id == m_connectorId)
            provider = connector.provider;
    }
    dressLabel(m_commits, s.mono, s.ink);
    // Taken after dressLabel(), so that the text colour set there is kept. The Window colour is
    // the one that the automatic background fill uses.
    QPalette commits = m_commits->palette();
    commits.setColor(QPalette::Window, Color::faded(s.hover, 0.6));
    m_commits->setPalette(commits);
    // Without a configured address the trailer names Vantoly alone, never "<>".
    const QString coAuthor = m_links.commitEmail.isEmpty() ? tr("Co-authored-by: Vantoly")
                                                           : tr("Co-authored-by: Vantoly <%1>").arg(m_links.commitEmail);
    m_commits->setText(tr("Author: the person who pressed Implement") + u'\n' + coAuthor + QStringLiteral("\n\n")
                       + tr("Draft %1: \"Implemented by Vantoly for <first name> from <story key>\"")
                             .arg(provider == QLatin1String("gitlab") ? tr("merge request") : tr("PR")));
    m_failureLabel->setVisible(m_failure.has_value());
    dressLabel(m_failureLabel, s.note, s.red);
    m_failureLabel->setText(m_failure.value_or(QString()));
    m_save->setBusy(m_saving);
    // A repository is needed to switch coding on, not to switch it off: with an empty name, Save
    // works while the switch is off and is disabled while it is on.
    m_save->setEnabled(!m_saving && !(m_enabled && m_repoField->text().isEmpty()));
    // Before any settings are stored there is no Cancel, and a successful save with the switch on
    // is what closes the form.
    m_cancel->setVisible(stored.has_value());
    m_cancel->setFont(s.note);
    // Shown when coding is on in the store and the form is about to turn it off.
    m_warning->setVisible(on && !m_enabled);
    dressLabel(m_warning, s.small, s.muted);
    fit();
    update();
}

void CodingSetup::loadRepos()
{
    const bool canSetUp = CodingRules::maySetUp(m_model.project().member(m_model.meId()));
    // Counted up before the early return, so an answer still under way is dropped even when no new
    // listing starts. If listing 4 is running and this makes it 5, the result of 4 no longer
    // matches.
    const quint64 listing = ++m_listing;
    if (m_connectorId.isEmpty() || !canSetUp || !m_open)
        return;
    // Clearing both puts the form into its loading state until the callback sets one of them.
    m_repos.reset();
    m_reposError.reset();
    refresh();
    QPointer<CodingSetup> self(this);
    listRepos(m_connectorId, self, [self, listing](std::optional<QStringList> repos, std::optional<QString> failure) {
        // A listing that a newer one replaced says nothing any more.
        if (listing != self->m_listing)
            return;
        self->m_repos = repos;
        self->m_reposError = failure;
        // With "team/old" in the field and a list of "team/app" and "team/web", the field becomes
        // "team/app"; an empty list clears it. After a failure the text stays, so it can be edited
        // by hand.
        if (repos && !repos->contains(self->m_repoField->text()))
            self->m_repoField->setText(repos->isEmpty() ? QString() : repos->first());
        self->refresh();
    });
}

void CodingSetup::save()
{
    // One save at a time; the button is disabled too, but this holds for any caller.
    if (m_saving)
        return;
    m_saving = true;
    m_failure.reset();
    refresh();
    QPointer<CodingSetup> self(this);
    // The callback captures the switch as it was sent, because the user can flip m_enabled again
    // while the save is running.
    saveSettings(&m_model.coding(), m_enabled, m_connectorId, m_repoField->text(), m_branch->text(), m_size, self,
                 [self, enabled = m_enabled](const std::optional<QString> &failure) {
                     self->m_failure = failure;
                     // A failure keeps the form open beside its message, and so does a successful
                     // save that switches coding off.
                     if (!failure && enabled)
                         self->m_open = false;
                     // Cleared before refresh(), which would otherwise leave Save busy and
                     // disabled.
                     self->m_saving = false;
                     self->refresh();
                 });
}
