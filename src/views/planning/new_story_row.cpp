/*
 * Takes a title for a new epic or story and reports the outcome by signal: Return and "Add" both
 * go through commit(), "Cancel" and Escape both emit cancelled(). The row neither hides nor
 * empties itself afterwards; that is up to the receiver, and setEpic() readies it for the next
 * title.
 */
#include "views/planning/new_story_row.h"

#include "core/text/texts_p.h"
#include "views/controls/push_button.h"
#include "views/planning/backlog_style.h"
#include "views/theme/styles.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

NewStoryRow::NewStoryRow(const BacklogStyle &style, const Styles &styles, QWidget *parent)
    : QWidget(parent), m_style(style), m_field(new QLineEdit(this)), m_add(new PushButton(styles.limeSmall, tr("Add"), this)),
      m_cancel(new PushButton(styles.quiet, tr("Cancel"), this))
{
    setFixedHeight(46);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(10);
    row->addWidget(m_field, 1);
    row->addWidget(m_add);
    row->addWidget(m_cancel);
    m_field->setFrame(false);
    m_field->setFont(style.add);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    // Lets eventFilter() see Escape before the field handles the key.
    m_field->installEventFilter(this);
    m_add->setEnabled(false);
    // Spaces and tabs alone leave the button off, as the trimmed text is then empty.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_add->setEnabled(!Texts::trimmedOfSpacesAndTabs(text).isEmpty()); });
    connect(m_field, &QLineEdit::returnPressed, this, &NewStoryRow::commit);
    connect(m_add, &QAbstractButton::clicked, this, &NewStoryRow::commit);
    connect(m_cancel, &QAbstractButton::clicked, this, &NewStoryRow::cancelled);
}

void NewStoryRow::setEpic(const std::optional<QString> &epic)
{
    m_epic = epic;
    // Emptying a filled field fires textChanged, which also turns "Add" off again.
    m_field->clear();
    if (!epic)
        m_field->setPlaceholderText(tr("What's the epic about?"));
    else if (epic->isEmpty())
        m_field->setPlaceholderText(tr("What's the story about?"));
    else
        m_field->setPlaceholderText(tr("A story in %1: what's it about?").arg(*epic));
    m_field->setFocus();
}

QString NewStoryRow::title() const
{
    return m_field->text();
}

void NewStoryRow::commit()
{
    // Sends the text as typed, neither trimmed nor tested, so Return in a blank field reaches the
    // receiver with a blank title.
    Q_EMIT committed(m_epic, m_field->text());
}

bool NewStoryRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        Q_EMIT cancelled();
        // Consumes the key, so neither the field nor a parent widget acts on the same Escape.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void NewStoryRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(m_style.addOutline, 1));
    painter.setBrush(m_style.panel);
    painter.drawRoundedRect(frame, 12, 12);
}
