/*
 * Collects what the user wants to say, typed, spoken or as files, and emits it as one message. The
 * recorder's state decides which controls show: follow() swaps the field and its buttons for the
 * waveform and its own, and runs on each state change. Changes to the text, the waiting files or
 * the busy flag end in updateSend(), which sets the Send button by the same rule that send()
 * checks. A finished recording comes back through a coroutine and joins the draft, so it is sent
 * like typed text.
 */
#include "views/chat/composer.h"

#include "core/chat/composer_rules.h"
#include "core/chat/recorder.h"
#include "views/chat/chat_styles.h"
#include "views/chat/message_field.h"
#include "views/chat/pending_chip.h"
#include "views/controls/composer_box.h"
#include "views/controls/square_button.h"
#include "views/controls/waveform.h"
#include "views/layouts/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

namespace {

// The composer and the project id are taken by value because the coroutine outlives the call that
// started it. The QPointer turns null if the composer is deleted in the meantime.
QCoro::Task<> transcribe(QPointer<Composer> composer, Recorder &recorder, QString projectId)
{
    // Made before the wait, so that it notices the recorder going away during it.
    QPointer<Recorder> alive(&recorder);
    const std::optional<QString> transcript = co_await recorder.finish(projectId);
    if (composer && alive)
        composer->takeTranscript(transcript);
}

} // namespace

Composer::Composer(const ChatStyles &styles, Recorder &recorder, const QString &projectId, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_recorder(recorder)
    , m_projectId(projectId)
    , m_error(new QLabel(this))
    , m_chips(new QWidget(this))
    , m_chipFlow(new FlowLayout(styles.composer.chipSpacing, m_chips))
    , m_box(new ComposerBox(styles.composer.box, this))
    , m_field(new MessageField(styles.composer, m_box))
    , m_waveform(new Waveform(styles.composer.waveform, recorder, m_box))
{
    const ComposerStyle &style = styles.composer;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(style.margin, style.margin, style.margin, style.margin);
    column->setSpacing(style.rowSpacing);

    // Keeps any markup in an error message from being rendered as rich text.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(style.errorFont);
    QPalette errorPalette = m_error->palette();
    errorPalette.setColor(QPalette::WindowText, style.error);
    m_error->setPalette(errorPalette);
    m_error->hide();
    column->addWidget(m_error);
    // A hidden widget takes no room in the layout, so with no files there is no empty row or extra
    // spacing.
    m_chips->hide();
    column->addWidget(m_chips);

    auto *row = new QHBoxLayout(m_box);
    row->setContentsMargins(style.boxPadding);
    row->setSpacing(style.boxSpacing);
    row->addWidget(m_field, 1, Qt::AlignBottom);
    // Shares the place of the field: both stretch, but follow() shows only one at a time.
    row->addWidget(m_waveform, 1, Qt::AlignBottom);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(style.buttonSpacing);
    m_attach = new SquareButton(style.square, QStringLiteral("paperclip"), tr("Attach files"), m_box);
    m_mic = new SquareButton(style.square, QStringLiteral("mic"), tr("Speak instead of typing"), m_box);
    m_send = new SquareButton(style.send, QStringLiteral("arrow.up"), tr("Send"), m_box);
    // Leaves Send without a tooltip, whatever the constructor made of its label.
    m_send->setToolTip({});
    m_cancel = new SquareButton(style.square, QStringLiteral("xmark"), tr("Cancel recording"), m_box);
    m_done = new SquareButton(style.lime, QStringLiteral("checkmark"), tr("Done, turn it into text"), m_box);
    // This is the order on screen, not that of creation. While idle it reads attach, microphone,
    // send; otherwise cancel, done.
    for (SquareButton *button : {m_attach, m_mic, m_cancel, m_done, m_send})
        buttons->addWidget(button);
    row->addLayout(buttons);
    row->setAlignment(buttons, Qt::AlignBottom);
    column->addWidget(m_box);

    connect(m_field, &MessageField::submitted, this, &Composer::send);
    connect(m_field, &QPlainTextEdit::textChanged, this, &Composer::updateSend);
    connect(m_field, &MessageField::focusChanged, m_box, &ComposerBox::setFocused);
    connect(m_send, &QAbstractButton::clicked, this, &Composer::send);
    connect(m_attach, &QAbstractButton::clicked, this, &Composer::attachRequested);
    // Start and cancel go straight to the recorder; the composer changes its controls only when
    // stateChanged comes back.
    connect(m_mic, &QAbstractButton::clicked, &recorder, &Recorder::start);
    connect(m_cancel, &QAbstractButton::clicked, &recorder, &Recorder::cancel);
    connect(m_done, &QAbstractButton::clicked, this, &Composer::finishRecording);
    connect(&recorder, &Recorder::stateChanged, this, &Composer::follow);
    connect(&recorder, &Recorder::errorChanged, this, [this](const std::optional<QString> &error) {
        m_error->setText(error.value_or(QString()));
        // No error and an empty one both hide the line.
        m_error->setVisible(error.has_value() && !error->isEmpty());
    });
    // Sets the first visibility of the controls, so all the buttons must exist by now.
    follow();
}

// The child widgets are deleted by QWidget's destructor, when m_pending is already gone. A late
// signal from the field would otherwise run updateSend() on destroyed members.
Composer::~Composer()
{
    // The field loses focus as it goes, after the composer's own parts.
    disconnect(m_field, nullptr, this, nullptr);
}

QString Composer::draft() const
{
    return m_field->toPlainText();
}

void Composer::setDraft(const QString &draft)
{
    m_field->setPlainText(draft);
    // setPlainText() leaves the cursor at the start; moved to the end, typing continues the text.
    m_field->moveCursor(QTextCursor::End);
    m_field->setFocus(Qt::OtherFocusReason);
}

void Composer::attach(const QStringList &paths)
{
    for (const QString &path : paths) {
        // With a waiting, attaching a, b and b adds b once. Paths are compared as plain strings.
        if (!m_pending.contains(path))
            m_pending.append(path);
    }
    placeChips();
    m_field->setFocus(Qt::OtherFocusReason);
}

void Composer::setPlaceholder(const QString &text)
{
    m_field->setPlaceholderText(text);
    // The field repaints only when its placeholder appears or goes, not when a shown one changes.
    m_field->viewport()->update();
}

void Composer::setBusy(bool busy)
{
    m_busy = busy;
    updateSend();
}

void Composer::setCanAttach(bool canAttach)
{
    m_canAttach = canAttach;
    follow();
}

bool Composer::canSend() const
{
    return ComposerRules::canSend(draft(), !m_pending.isEmpty(), m_busy);
}

void Composer::send()
{
    // The field's submitted signal arrives here too, so a disabled button alone would not stop a
    // send.
    if (!canSend())
        return;
    const QString text = draft().trimmed();
    const QStringList paths = m_pending;
    m_field->clear();
    m_pending.clear();
    placeChips();
    // Emitted last, from copies, so receivers find the composer empty and a draft they set is not
    // wiped afterwards.
    Q_EMIT sent(text, paths);
}

void Composer::finishRecording()
{
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    transcribe(this, m_recorder, m_projectId);
}

void Composer::takeTranscript(const std::optional<QString> &transcript)
{
    // With nothing to add, the draft and the keyboard focus stay as they were.
    if (!transcript)
        return;
    setDraft(ComposerRules::joinTranscript(draft(), *transcript));
}

void Composer::follow()
{
    const Recorder::State state = m_recorder.state();
    const bool idle = state == Recorder::State::idle;
    m_field->setVisible(idle);
    m_waveform->setVisible(!idle);
    m_attach->setVisible(idle && m_canAttach);
    m_mic->setVisible(idle);
    m_send->setVisible(idle);
    m_cancel->setVisible(!idle);
    m_done->setVisible(!idle);
    const bool transcribing = state == Recorder::State::transcribing;
    // While transcribing both buttons stay visible but disabled, as the recording has already been
    // handed over.
    m_cancel->setEnabled(!transcribing);
    m_done->setEnabled(!transcribing);
    updateSend();
}

void Composer::placeChips()
{
    // takeAt() only removes the item from the layout, so the chip and the item are both deleted
    // here, the chip first because it is reached through the item.
    while (QLayoutItem *item = m_chipFlow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &path : std::as_const(m_pending)) {
        auto *chip = new PendingChip(m_styles.composer, path, m_chips);
        connect(chip, &PendingChip::removed, this, [this](const QString &gone) {
            // Only the list changes now; the chips are rebuilt from it afterwards.
            m_pending.removeAll(gone);
            // Later: the chip's own click is still being handled.
            QMetaObject::invokeMethod(this, &Composer::placeChips, Qt::QueuedConnection);
            // Does not wait for the queued rebuild, so Send is right at once when the last file
            // goes.
            updateSend();
        });
        m_chipFlow->addWidget(chip);
        // A child created after its parent was shown stays hidden until it is shown itself.
        chip->show();
    }
    m_chips->setVisible(!m_pending.isEmpty());
    updateSend();
}

void Composer::updateSend()
{
    m_send->setEnabled(canSend());
}
