/*
 * Lays out an icon, the elided file name and a remove button in one row over a rounded fill, and
 * reports a click on the button as removed() with the full path, leaving it to the listener to
 * take the chip away.
 */
#include "views/chat/pending_chip.h"

#include "views/chat/chat_styles.h"
#include "views/controls/square_button.h"
#include "views/controls/eliding_label.h"
#include "views/theme/icon.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPainter>

PendingChip::PendingChip(const ComposerStyle &style, const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_path(path)
{
    // Shows the last component alone, so "/tmp/a/plan.pdf" reads "plan.pdf", while m_path keeps
    // the whole path for the signal.
    const QString name = QFileInfo(path).fileName();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(style.chipPaddingLeft, 0, style.chipPaddingRight, 0);
    row->setSpacing(style.chipSpacing);
    auto *icon = new QLabel(this);
    icon->setPixmap(
        Icon::symbol(QStringLiteral("doc"), style.chipIcon, style.chipIconSize).pixmap(style.chipIconSize, style.chipIconSize));
    row->addWidget(icon);
    auto *label = new ElidingLabel(name, this);
    label->setFont(style.chipFont);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, style.chipText);
    label->setPalette(palette);
    row->addWidget(label, 1);
    auto *remove = new SquareButton(style.chipRemove, QStringLiteral("xmark"), tr("Remove %1").arg(name), this);
    connect(remove, &QAbstractButton::clicked, this, [this] { Q_EMIT removed(m_path); });
    row->addWidget(remove);
    setFixedHeight(style.chipHeight);
    // Maximum lets the chip shrink below its size hint but not grow past it, so a long name is
    // elided before the row overflows.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void PendingChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_style.chipFill);
    painter.drawRoundedRect(rect(), m_style.chipRadius, m_style.chipRadius);
}
