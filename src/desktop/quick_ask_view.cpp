/*
 * Carries one question from typing or dictation to the sent notice while keeping almost no state
 * of its own: text, project, phase and error live in the QuickAsk taken from MacApp, and the
 * account supplies the projects. User actions call into QuickAsk; its change signals come back and
 * fillPicker, showProject and showPhase redraw from what it then holds. A new step therefore needs
 * a place in showPhase, for what is visible, and in the phase handler, for who has the focus. The
 * constructor connects the signals first and then pulls the current state once, because state set
 * before the view existed sends no signal.
 */
#include "desktop/quick_ask_view.h"

#include "core/account/account.h"
#include "desktop/mac_app.h"
#include "views/controls/composer_box.h"
#include "views/controls/label_p.h"
#include "views/controls/labels.h"
#include "views/controls/push_button.h"
#include "views/controls/return_sends.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/spinner.h"
#include "views/controls/vantoly_mark.h"
#include "views/theme/icon.h"
#include "views/theme/styles.h"
#include "views/theme/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The item data role that holds a project's id in the picker's model. Workspace headings carry
// nothing under it, which keeps them apart from projects.
constexpr int projectRole = Qt::UserRole + 1;

} // namespace

LevelStrip::LevelStrip(const TrayStyles &styles, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
{
    setMinimumHeight(34);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void LevelStrip::setLevels(const QList<float> &levels)
{
    m_levels = levels;
    update();
}

QRectF LevelStrip::bar(int index, float level, int height)
{
    // A level of 0.5 gives 15, while 0.05 would give 1.5 and is raised to 3, so silence still
    // shows as a row of dots. Full level 1 gives 30, which fits the minimum height of 34.
    const qreal barHeight = std::max(qreal(level) * 30, qreal(3));
    // Bars stand 5 apart, 3 of bar and 2 of gap, centred vertically: bar(2, 0.5, 34) starts at x
    // 10 and y 9.5.
    return {index * 5.0, (height - barHeight) / 2, 3, barHeight};
}

void LevelStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_styles.brandText);
    for (int i = 0; i < m_levels.size(); ++i)
        painter.drawRoundedRect(bar(i, m_levels[i], height()), 1.5, 1.5);
}

QuestionField::QuestionField(const TrayStyles &styles, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_styles(styles)
{
    setFrameShape(QFrame::NoFrame);
    setFont(styles.question.font);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTabChangesFocus(true);
    setAccessibleName(tr("Question"));
    viewport()->setAutoFillBackground(false);
    setBackgroundVisible(false);
    document()->setDocumentMargin(0);
    connect(new ReturnSends(this), &ReturnSends::sendRequested, this, &QuestionField::submitted);
    // sizeHint depends on the text, so the layout has to be told to ask again when it changes. The
    // block count misses a paragraph that wraps onto a second line, as it is still one block; the
    // document size signal below covers that.
    connect(this, &QPlainTextEdit::blockCountChanged, this, &QWidget::updateGeometry);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &QWidget::updateGeometry);
}

QSize QuestionField::sizeHint() const
{
    // Lines as laid out, wrapped ones included; one at least and eight at most.
    const int lines = std::clamp(int(document()->documentLayout()->documentSize().height()), 1, m_styles.questionLines);
    const QMargins margins = contentsMargins();
    // A plain text layout reports its height in lines, not pixels, hence the multiplication. With
    // a line spacing of 16 and no margins, three lines give 48 + 6 = 54.
    const int height = lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom() + 2 * frameWidth() + 6;
    return {QPlainTextEdit::sizeHint().width(), height};
}

// The same as the hint, so a tight layout can't squeeze the field below the lines it holds; past
// the largest line count the text scrolls instead.
QSize QuestionField::minimumSizeHint() const
{
    return sizeHint();
}

QuickAskView::QuickAskView(MacApp &mac, Theme &theme, std::function<void()> close, QWidget *parent)
    : QWidget(parent)
    , m_mac(mac)
    , m_ask(mac.quickAsk())
    , m_close(std::move(close))
    , m_styles(TrayStyles::build(theme.appearance()))
{
    // LevelStrip and QuestionField keep a reference to the styles they are given, so they must get
    // the member and not a local copy.
    const TrayStyles &s = m_styles;
    const Styles &shared = theme.styles();
    setFixedWidth(shared.window.askWidth);
    // The view takes focus itself whenever the field can't be typed in, so that Return and Esc
    // still reach keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(tr("Ask Vantoly"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(s.askPadding, s.askPadding, s.askPadding, s.askPadding);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new VantolyMark(shared.mark, s.askMark, this));
    m_picker = new QComboBox(this);
    m_picker->setAccessibleName(tr("Project"));
    m_picker->setMaximumWidth(s.pickerWidth);
    m_picker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    header->addWidget(m_picker);
    header->addStretch(1);
    m_mic = new PushButton(shared.hover, QString(), this);
    m_mic->setIcon(Icon::symbol(QStringLiteral("mic"), s.ink, 14));
    m_mic->setIconSize(QSize(14, 14));
    m_mic->setFixedSize(28, 28);
    m_mic->setContentsMargins(7, 7, 7, 7);
    m_mic->setToolTip(tr("Speak instead of typing"));
    m_mic->setAccessibleName(tr("Speak instead of typing"));
    header->addWidget(m_mic);
    column->addLayout(header);

    m_typing = new QWidget(this);
    auto *typing = new QVBoxLayout(m_typing);
    typing->setContentsMargins(0, 0, 0, 0);
    typing->setSpacing(12);
    auto *box = new ComposerBox(s.question, m_typing);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(s.fieldPadding, s.fieldPadding, s.fieldPadding, s.fieldPadding);
    m_field = new QuestionField(s, box);
    boxLayout->addWidget(m_field);
    typing->addWidget(box);
    auto *hints = new QHBoxLayout;
    m_error = styledLabel(QString(), s.caption, s.error, m_typing);
    m_error->setWordWrap(true);
    m_error->setMaximumHeight(2 * m_error->fontMetrics().lineSpacing());
    hints->addWidget(m_error, 1);
    hints->addStretch();
    hints->addWidget(styledLabel(tr("Return to send · Esc to close"), s.caption, s.secondary, m_typing));
    m_sending = new Spinner(shared.spinner, 13, m_typing);
    hints->addWidget(m_sending);
    typing->addLayout(hints);
    column->addWidget(m_typing);

    m_dictation = new RoundedFrame({s.fieldFill, {}, s.fieldRadius}, this);
    auto *dictation = new QHBoxLayout(m_dictation);
    dictation->setContentsMargins(s.fieldPadding, s.fieldPadding, s.fieldPadding, s.fieldPadding);
    dictation->setSpacing(10);
    dictation->addWidget(symbolLabel(QStringLiteral("mic.fill"), s.brandText, 16, m_dictation));
    m_levels = new LevelStrip(s, m_dictation);
    dictation->addWidget(m_levels, 1);
    m_writing = new Spinner(shared.spinner, 14, m_dictation);
    dictation->addWidget(m_writing);
    m_status = styledLabel(QString(), s.callout, s.secondary, m_dictation);
    dictation->addWidget(m_status);
    auto *cancel = new PushButton(shared.hover, tr("Cancel"), m_dictation);
    cancel->setContentsMargins(6, 3, 6, 3);
    // Only shown and hidden later, so a plain QWidget pointer is enough; the click is connected
    // through the local.
    m_cancel = cancel;
    dictation->addWidget(cancel);
    m_done = new PushButton(shared.limeSmall, tr("Done"), m_dictation);
    dictation->addWidget(m_done);
    column->addWidget(m_dictation);

    // This row has no member of its own: showPhase reaches it as m_sent's parent, so the label
    // must stay its direct child.
    auto *sentRow = new QWidget(this);
    auto *sent = new QHBoxLayout(sentRow);
    sent->setContentsMargins(0, 8, 0, 8);
    sent->addWidget(symbolLabel(QStringLiteral("checkmark.circle.fill"), s.sent, 16, sentRow));
    m_sent = styledLabel(QString(), s.body, s.sent, sentRow);
    m_sent->setWordWrap(true);
    sent->addWidget(m_sent, 1);
    column->addWidget(sentRow);

    Account &account = mac.account();
    connect(m_mic, &QAbstractButton::clicked, this, [this] { m_ask.listen(); });
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        m_ask.recorder().cancel();
        m_ask.setPhase({});
    });
    connect(m_done, &QAbstractButton::clicked, this, [this] { m_ask.finish(); });
    // The capture refers to the account object itself, not to the local reference, so it holds
    // after the constructor has returned.
    connect(m_field, &QuestionField::submitted, this, [this, &account] { m_ask.send(account); });
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] { m_ask.setText(m_field->toPlainText()); });
    // Text goes both ways between field and QuickAsk. The comparison ends the loop, and it spares
    // the user's typing: setPlainText would put the cursor back to the start and drop the undo
    // history.
    connect(&m_ask, &QuickAsk::textChanged, this, [this](const QString &text) {
        if (m_field->toPlainText() != text)
            m_field->setPlainText(text);
    });
    // activated comes only from the user's choice, so showProject can set the index without
    // writing it back as a new choice.
    connect(m_picker, &QComboBox::activated, this,
            [this](int index) { m_ask.setProjectId(m_picker->itemData(index, projectRole).toString()); });
    connect(&m_ask, &QuickAsk::projectIdChanged, this, &QuickAskView::showProject);
    connect(&account, &Account::projectsChanged, this, &QuickAskView::fillPicker);
    connect(&m_ask, &QuickAsk::errorChanged, this, &QuickAskView::showPhase);
    connect(&m_ask.recorder(), &Recorder::levelsChanged, m_levels, &LevelStrip::setLevels);
    connect(&m_ask, &QuickAsk::phaseChanged, this, [this](const QuickAsk::Phase &phase) {
        // Comes before the focus moves: the field is disabled while sending, and setFocus does
        // nothing on a disabled widget.
        showPhase();
        if (phase.step == QuickAsk::Step::typing) {
            m_field->setFocus();
        } else if (phase.step == QuickAsk::Step::sent) {
            // With the view as context the timer dies with it. The phase is looked at again when
            // it fires, so a confirmation already left by Esc closes nothing.
            QTimer::singleShot(autoClose, this, [this] {
                if (m_ask.phase().step == QuickAsk::Step::sent && m_close)
                    m_close();
            });
        } else {
            setFocus();
        }
    });

    m_field->setPlainText(m_ask.text());
    fillPicker();
    showPhase();
}

void QuickAskView::fillPicker()
{
    auto *model = new QStandardItemModel(m_picker);
    for (const Account::WorkspaceProjects &group : m_mac.account().mine()) {
        auto *header = new QStandardItem(group.workspace ? group.workspace->name : tr("Projects"));
        // Without flags a heading can be neither highlighted nor chosen.
        header->setFlags(Qt::NoItemFlags);
        model->appendRow(header);
        for (const Project &project : group.projects) {
            auto *item = new QStandardItem(project.name);
            item->setData(project.id, projectRole);
            model->appendRow(item);
        }
    }
    // The combo box deletes the model it owned before.
    m_picker->setModel(model);
    // setModel selects the first enabled row by itself, so the stored choice has to be set again.
    showProject();
}

void QuickAskView::showProject()
{
    const QString id = m_ask.projectId();
    // An empty id, or one the picker has no row for, gives -1 and shows no choice.
    m_picker->setCurrentIndex(id.isEmpty() ? -1 : m_picker->findData(id, projectRole));
    // Held in a local so that both iterators below belong to the same list. The name comes from
    // the account and not from the picker, so the placeholder can name a project the picker
    // doesn't list.
    const QList<Project> projects = m_mac.account().projects();
    const auto project = std::find_if(projects.cbegin(), projects.cend(), [&](const Project &p) { return p.id == id; });
    m_field->setPlaceholderText(tr("Ask Vantoly about %1…").arg(project != projects.cend() ? project->name : tr("a project")));
}

// Sets every part from the phase alone, so it can run at any time and in any order, also when only
// the error changed. It leaves the focus to its callers for that reason.
void QuickAskView::showPhase()
{
    using Step = QuickAsk::Step;
    const QuickAsk::Phase phase = m_ask.phase();
    const bool typing = phase.step == Step::typing || phase.step == Step::sending;
    const bool dictating = phase.step == Step::listening || phase.step == Step::transcribing;
    m_mic->setVisible(phase.step == Step::typing);
    m_typing->setVisible(typing);
    m_field->setEnabled(phase.step != Step::sending);
    m_sending->setVisible(phase.step == Step::sending);
    // The label sits inside m_typing, so an error is seen only while typing or sending, even if it
    // is still set in another phase.
    m_error->setText(m_ask.error().value_or(QString()));
    m_error->setVisible(m_ask.error().has_value());
    m_dictation->setVisible(dictating);
    m_writing->setVisible(phase.step == Step::transcribing);
    m_status->setText(phase.step == Step::transcribing ? tr("Writing it down…") : tr("Listening"));
    // Once the recording is being transcribed both buttons go, and Esc is what still leaves the
    // phase.
    m_cancel->setVisible(phase.step == Step::listening);
    m_done->setVisible(phase.step == Step::listening);
    m_sent->setText(tr("Sent to Vantoly in %1. You'll get a notification when it answers.").arg(phase.project));
    m_sent->parentWidget()->setVisible(phase.step == Step::sent);
}

void QuickAskView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const Account &account = m_mac.account();
    const QList<Project> projects = account.projects();
    const QString id = m_ask.projectId();
    const bool known = !id.isEmpty() && std::any_of(projects.cbegin(), projects.cend(), [&](const Project &p) { return p.id == id; });
    // Before the account's projects are there, the stored choice can't be judged.
    if (!known && account.loaded()) {
        const QList<Account::WorkspaceProjects> mine = account.mine();
        // Falls back to the first project of the first group, which requires that a listed group
        // holds at least one project. With no groups the choice is cleared.
        m_ask.setProjectId(mine.isEmpty() ? QString() : mine.constFirst().projects.constFirst().id);
    }
    if (m_ask.phase().step == QuickAsk::Step::typing)
        m_field->setFocus();
    else
        setFocus();
}

// Keys arrive here when the view has the focus or when a focused child leaves them unaccepted.
// Return finishes a recording only while listening; in the field it belongs to ReturnSends.
void QuickAskView::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (event->key() == Qt::Key_Escape) {
        escape();
    } else if (enter && m_ask.phase().step == QuickAsk::Step::listening) {
        m_ask.finish();
    } else {
        QWidget::keyPressEvent(event);
    }
}

void QuickAskView::escape()
{
    // The recorder stops before the phase goes back to typing, and the window closes last, so the
    // next showing starts from the question. The reset also disarms a pending automatic close,
    // which acts only in the sent phase.
    m_ask.recorder().cancel();
    m_ask.setPhase({});
    if (m_close)
        m_close();
}

void QuickAskView::paintEvent(QPaintEvent *)
{
    // The surface is a window's own colour: the edge tells the panel from a window behind it.
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()), {m_styles.surface, m_styles.colors[Color::Token::lineStrong], 0});
}
