/*
 * Shows one upload record as a body that is rebuilt from scratch whenever the record or the tree
 * changes, with a note line kept below it. The record's status picks the body: a spinner row, a
 * sentence, the filed block or the asking card. A click marks the card busy and starts a filing
 * operation as a coroutine; settle() waits for it and calls finishAction(), which ends the busy
 * state and shows the returned note, if any. The new state of the record does not come from there
 * but through setUpload().
 */
#include "views/chat/upload_card.h"

#include "core/chat/upload_places.h"
#include "core/edits/chat_filing.h"
#include "core/project/project_model.h"
#include "views/chat/chat_styles.h"
#include "views/controls/label_p.h"
#include "views/controls/painted_button.h"
#include "views/controls/plain_text.h"
#include "views/controls/push_button.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/spinner.h"
#include "views/theme/icon.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <QCoro/QCoroTask>

namespace {

// Waits for the operation and hands its note to the card. The card is held by a QPointer because
// it may be deleted while the work is suspended; the result is then dropped.
QCoro::Task<> settle(QPointer<UploadCard> card, QCoro::Task<std::optional<QString>> work)
{
    const std::optional<QString> note = co_await std::move(work);
    if (card)
        card->finishAction(note);
}

// Gives a pick the same result type as the other operations, with no note, so that settle() can
// serve them all. The upload and target are taken by value and so live in the coroutine; the model
// is a reference and must last until the pick ends.
QCoro::Task<std::optional<QString>> picked(ProjectModel &model, ChatUpload upload, UploadTarget target)
{
    co_await ChatFiling(model).pick(std::move(upload), std::move(target));
    co_return std::nullopt;
}

//! One target of the asking card: a radio mark, the target as a path (with "suggested"
//! when it is the classifier's) and its hint.
class OptionRow : public PaintedButton
{
public:
    OptionRow(const UploadCardStyle &style, const QString &label, const QString &hint, bool picked, bool suggested,
              QWidget *parent)
        : PaintedButton(parent)
        , m_style(style)
        , m_hint(hint)
        , m_picked(picked)
        , m_suggested(suggested)
    {
        setText(label);
        setAccessibleName(label + QStringLiteral(", ") + hint);
        // The row does not toggle itself: its mark is fixed when it is built, and a new pick shows
        // once the record comes back and the card is rebuilt.
        setCheckable(false);
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    }

    bool isPicked() const { return m_picked; }
    QString hint() const { return m_hint; }

    QSize sizeHint() const override
    {
        // Label, a gap of one pixel and hint, the same stacking that paintEvent() uses; the two
        // must change together.
        const int lines = QFontMetrics(m_style.optionLabel).height() + 1 + QFontMetrics(m_style.hint).height();
        return {m_style.radioSize + m_style.optionSpacing + QFontMetrics(m_style.optionLabel).horizontalAdvance(text())
                    + 2 * m_style.optionPaddingX,
                2 * m_style.optionPaddingY + std::max(lines, m_style.radioSize + 2)};
    }
    // May become much narrower than the label, since the label and the hint are elided when
    // painted.
    QSize minimumSizeHint() const override { return {m_style.radioSize + 2 * m_style.optionPaddingX, sizeHint().height()}; }

protected:
    FocusRing focusRing() const override { return {m_style.brandText, 2, m_style.optionRadius}; }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF shape = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(m_picked ? m_style.brandText : m_style.border, 1));
        painter.setBrush(m_picked ? QBrush(m_style.brandSoft) : QBrush(Qt::NoBrush));
        painter.drawRoundedRect(shape, m_style.optionRadius, m_style.optionRadius);

        const int left = m_style.optionPaddingX;
        const int top = m_style.optionPaddingY;
        // A pen is drawn half to each side of its line, so the circle is inset by half a stroke.
        // With a size of 14 and a stroke of 2 the rectangle is 12 wide and the outer edge spans
        // 14.
        const QRectF radio(left + m_style.radioStroke / 2, top + 2 + m_style.radioStroke / 2,
                           m_style.radioSize - m_style.radioStroke, m_style.radioSize - m_style.radioStroke);
        painter.setPen(QPen(m_picked ? m_style.brandText : m_style.muted, m_style.radioStroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(radio);
        if (m_picked) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_style.brandText);
            const qreal dot = m_style.radioDot;
            painter.drawEllipse(QRectF(radio.center().x() - dot / 2, radio.center().y() - dot / 2, dot, dot));
        }

        const int textLeft = left + m_style.radioSize + m_style.optionSpacing;
        // Kept at zero or more, so a row narrower than its mark and padding gives an empty text
        // rectangle and not a negative one.
        const int room = std::max(0, width() - textLeft - m_style.optionPaddingX);
        const QFontMetrics labelMetrics(m_style.optionLabel);
        // Cut in the middle, so that both the start of the path and its last folder stay readable.
        QString label = labelMetrics.elidedText(text(), Qt::ElideMiddle, room);
        painter.setFont(m_style.optionLabel);
        painter.setPen(m_style.ink);
        painter.drawText(QRect(textLeft, top, room, labelMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter, label);
        if (m_suggested) {
            // Measured on the label as elided, so the word follows the text that is really drawn.
            const int after = textLeft + labelMetrics.horizontalAdvance(label) + 6;
            painter.setFont(m_style.suggested);
            painter.setPen(m_style.brandText);
            painter.drawText(QRect(after, top, std::max(0, width() - after), labelMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, UploadCard::tr("suggested"));
        }
        const QFontMetrics hintMetrics(m_style.hint);
        painter.setFont(m_style.hint);
        painter.setPen(m_style.muted);
        painter.drawText(QRect(textLeft, top + labelMetrics.height() + 1, room, hintMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, hintMetrics.elidedText(m_hint, Qt::ElideRight, room));
    }

private:
    const UploadCardStyle &m_style;
    QString m_hint;
    bool m_picked;
    bool m_suggested;
};

} // namespace

UploadCard::UploadCard(const ChatStyles &styles, ProjectModel &model, const ChatUpload &upload, QWidget *parent)
    : QWidget(parent)
    , m_styles(styles)
    , m_model(model)
    , m_upload(upload)
    , m_column(new QVBoxLayout(this))
    , m_note(styledLabel({}, styles.upload.font, styles.composer.error, this))
{
    // The note is the one lasting item of the column; build() inserts each new body at index 0,
    // above it.
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(styles.upload.filedSpacing);
    m_note->setWordWrap(true);
    m_note->hide();
    m_column->addWidget(m_note);
    build();
}

void UploadCard::setUpload(const ChatUpload &upload)
{
    // An equal record keeps the present widgets, so repeated updates do not close an open folder
    // menu or lose the focus.
    if (upload == m_upload)
        return;
    // Compared before m_upload is overwritten below. A change within the same status, such as
    // another picked folder, leaves the note standing.
    if (upload.status != m_upload.status)
        m_note->hide();
    m_upload = upload;
    build();
}

void UploadCard::refresh()
{
    // Rebuilds even with the same record, because paths, hints and the location are read from the
    // tree while building.
    build();
}

QString UploadCard::note() const
{
    // Asks whether the note itself was hidden, not whether it is on screen, so the answer holds
    // before the card is first shown.
    return m_note->isHidden() ? QString() : m_note->text();
}

void UploadCard::pick(const UploadTarget &target)
{
    // Busy comes first: the coroutine starts running at once and may reach finishAction() before
    // settle() returns, which would otherwise leave the card busy for good.
    setBusy(true);
    settle(this, picked(m_model, m_upload, target));
}

void UploadCard::putThere()
{
    setBusy(true);
    settle(this, ChatFiling(m_model).file(m_upload, std::nullopt, false, std::nullopt));
}

void UploadCard::unfile(bool removing)
{
    setBusy(true);
    // Move and Undo are the same operation and differ just in this flag.
    settle(this, ChatFiling(m_model).unfile(m_upload, removing));
}

void UploadCard::finishAction(const std::optional<QString> &note)
{
    setBusy(false);
    // No note clears the text and hides the line, so a sentence from an earlier action does not
    // linger after a later one succeeds.
    m_note->setText(note.value_or(QString()));
    m_note->setVisible(note.has_value());
}

void UploadCard::setBusy(bool busy)
{
    // Remembered besides being passed on, because the button exists just in the asking card and a
    // rebuild replaces it; askingCard() reads the flag for the new one.
    m_busy = busy;
    if (m_put)
        m_put->setBusy(busy);
}

void UploadCard::build()
{
    // Later: the build may come from a click on one of its own buttons.
    if (m_body) {
        // Hidden at once, since the deletion waits for the event loop and the old body would
        // otherwise take up space beside the new one.
        m_body->hide();
        m_body->deleteLater();
    }
    // The button belonged to the old body. Without this, setBusy() could reach a deleted widget
    // when the new status has no such button.
    m_put = nullptr;
    const UploadCardStyle &style = m_styles.upload;
    if (m_upload.status == QLatin1String("reading")) {
        m_body = new QWidget(this);
        auto *row = new QHBoxLayout(m_body);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(new Spinner(m_styles.spinner, style.spinnerSize, m_body));
        row->addWidget(styledLabel(tr("Reading %1…").arg(m_upload.name), style.font, style.muted, m_body), 1);
    } else if (m_upload.status == QLatin1String("removed")) {
        m_body = styledLabel(tr("Removed %1.").arg(m_upload.name), style.font, style.muted, this);
        static_cast<QLabel *>(m_body)->setWordWrap(true);
    } else if (m_upload.status == QLatin1String("filed")) {
        m_body = filedBlock();
    } else {
        // The fallback: a status other than the three above asks for a folder.
        m_body = askingCard();
    }
    m_column->insertWidget(0, m_body);
    // A child made after its parent is on screen stays hidden until it is shown.
    m_body->show();
}

QWidget *UploadCard::filedBlock()
{
    const UploadCardStyle &style = m_styles.upload;
    auto *block = new QWidget(this);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(style.filedSpacing);
    // An unset flag counts as false, which gives the wording "Put it in" and leaves out the
    // summary.
    const bool automatic = m_upload.automatic.value_or(false);
    if (automatic && m_upload.summary) {
        QLabel *summary = styledLabel(*m_upload.summary, style.filedFont, style.text2, block);
        summary->setWordWrap(true);
        column->addWidget(summary);
    }

    const UploadPlaces::Files &files = m_model.files();
    const std::optional<QString> location = UploadPlaces::filedLocation(files, m_upload);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    auto *check = new QLabel(block);
    check->setPixmap(Icon::symbol(QStringLiteral("checkmark"), style.check, style.checkSize)
                         .pixmap(style.checkSize, style.checkSize));
    line->addWidget(check, 0, Qt::AlignTop);
    // The location is a name from the tree: escaped, so it shows as it stands.
    const QString where = location ? QStringLiteral("<span style=\"font-family:'%1'; font-size:%2pt\">%3</span>")
                                         .arg(style.location.family().toHtmlEscaped())
                                         .arg(style.location.pointSizeF())
                                         .arg(location->toHtmlEscaped())
                                   : tr("the project").toHtmlEscaped();
    // The label is rich text, so the translated words are escaped as well as the name: a folder
    // "R&D" goes in as "R&amp;D" and reads "R&D".
    auto *sentence = new QLabel((automatic ? tr("Filed it in ") : tr("Put it in ")).toHtmlEscaped() + where
                                    + QStringLiteral("."),
                                block);
    sentence->setTextFormat(Qt::RichText);
    sentence->setFont(style.filedFont);
    sentence->setWordWrap(true);
    QPalette palette = sentence->palette();
    palette.setColor(QPalette::WindowText, style.ink);
    sentence->setPalette(palette);
    // Composed again from the unescaped parts, as the accessible name is plain text and must not
    // carry the markup.
    sentence->setAccessibleName((automatic ? tr("Filed it in ") : tr("Put it in "))
                                + location.value_or(tr("the project")) + QStringLiteral("."));
    line->addWidget(sentence, 1);
    column->addLayout(line);

    auto *links = new QHBoxLayout;
    links->setContentsMargins(style.linkIndent, 0, 0, 0);
    links->setSpacing(style.linkSpacing);
    // Captures by reference because it is called within this function alone; the actions given to
    // it are kept by the connections and so capture by value.
    const auto link = [&](const QString &title, auto action) {
        auto *button = new PushButton(m_styles.link, title, block);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QAbstractButton::clicked, this, action);
        links->addWidget(button);
    };
    if (location) {
        // Reading nodeId here relies on filedLocation() giving a location just for an upload that
        // has a node. Without a location there is no Open link.
        const QString nodeId = *m_upload.nodeId;
        link(tr("Open"), [this, nodeId] { Q_EMIT opened(nodeId); });
    }
    link(tr("Move"), [this] { unfile(false); });
    link(tr("Undo"), [this] { unfile(true); });
    links->addStretch(1);
    column->addLayout(links);
    return block;
}

QWidget *UploadCard::askingCard()
{
    const UploadCardStyle &style = m_styles.upload;
    const UploadPlaces::Files &files = m_model.files();
    auto *card = new RoundedFrame({style.fill, style.border, style.radius}, this);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    column->setSpacing(style.spacing);
    if (m_upload.summary) {
        QLabel *summary = styledLabel(*m_upload.summary, style.summary, style.ink, card);
        summary->setWordWrap(true);
        column->addWidget(summary);
    }
    column->addWidget(styledLabel(tr("Which folder should it go in?"), style.question, style.muted, card));
    for (const UploadTarget &target : UploadPlaces::cardOptions(m_upload)) {
        // Picked and suggested are compared separately, so one row can be both, or the mark can
        // sit on one row and "suggested" on another.
        auto *row = new OptionRow(style, UploadPlaces::label(files, target), UploadPlaces::hint(files, target),
                                  m_upload.picked == target, m_upload.suggestion == target, card);
        connect(row, &QAbstractButton::clicked, this, [this, target] { pick(target); });
        column->addWidget(row);
    }

    auto *another = new PushButton(m_styles.menuButton, tr("Another folder"), card);
    another->setTrailingIcon(Icon::symbol(QStringLiteral("chevron.down"), style.text2, 9));
    auto *menu = new QMenu(another);
    menu->addAction(tr("/ (project root)"), this, [this] { pick(UploadTarget::root()); });
    for (const auto &[id, path] : UploadPlaces::folders(files)) {
        // Copied to a plain variable for the lambda, which outlives the loop and the list it runs
        // over.
        const QString folderId = id;
        // Menus read an ampersand as the mark of a shortcut letter, so the path goes through
        // plainMenuText() first.
        menu->addAction(plainMenuText(path), this, [this, folderId] { pick(UploadTarget::folder(folderId)); });
    }
    another->setMenu(menu);
    column->addWidget(another, 0, Qt::AlignLeft);

    m_put = new PushButton(m_styles.put, tr("Put it there"), card);
    // As wide as the card.
    m_put->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A rebuild during a running action makes a new button, which has to take over the busy state.
    m_put->setBusy(m_busy);
    connect(m_put, &QAbstractButton::clicked, this, &UploadCard::putThere);
    column->addWidget(m_put);
    return card;
}
