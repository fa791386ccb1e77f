/*
 * Shows one uploaded file as a row of icon, name and size on a filled, rounded box. The
 * constructor sets up the labels from the style once and ends with setUpload(), which can be
 * called again to put another record into the same labels. paintEvent() reads the style again at
 * each paint through the kept reference.
 */
#include "views/chat/attachment_chip.h"

#include "views/chat/chat_styles.h"
#include "views/controls/eliding_label.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

AttachmentChip::AttachmentChip(const AttachmentChipStyle &style, const ChatUpload &upload, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_name(new ElidingLabel)
    , m_size(new ElidingLabel)
{
    auto *icon = new QLabel;
    icon->setPixmap(Icon::symbol(QStringLiteral("doc"), style.text, style.iconSize).pixmap(style.iconSize, style.iconSize));
    for (QLabel *label : {static_cast<QLabel *>(m_name), static_cast<QLabel *>(m_size)})
        label->setFont(style.font);
    QPalette names = m_name->palette();
    names.setColor(QPalette::WindowText, style.text);
    m_name->setPalette(names);
    QPalette sizes = m_size->palette();
    sizes.setColor(QPalette::WindowText, style.muted);
    m_size->setPalette(sizes);
    // The size keeps its width and the stretch goes to the name, so a narrow row cuts the name
    // first.
    m_size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(style.paddingX, style.paddingY, style.paddingX, style.paddingY);
    row->setSpacing(style.spacing);
    row->addWidget(icon);
    row->addWidget(m_name, 1);
    row->addWidget(m_size);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    setUpload(upload);
}

void AttachmentChip::setUpload(const ChatUpload &upload)
{
    m_name->setText(upload.name);
    m_size->setText(upload.sizeLabel());
    // Has to follow setText(), as the width is taken from the new text.
    m_size->setFixedWidth(m_size->sizeHint().width());
    setAccessibleName(upload.name + QStringLiteral(", ") + upload.sizeLabel());
}

void AttachmentChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    const qreal r = m_style.radius, tail = m_style.tailRadius;
    QPainterPath path;
    path.moveTo(box.left() + r, box.top());
    path.lineTo(box.right() - r, box.top());
    path.quadTo(box.topRight(), {box.right(), box.top() + r});
    path.lineTo(box.right(), box.bottom() - tail);
    // Each corner bends towards the box's own corner point; this one uses tailRadius. In a box 100
    // wide and 40 high with a tail of 4, it runs from (100, 36) to (96, 40).
    path.quadTo(box.bottomRight(), {box.right() - tail, box.bottom()});
    path.lineTo(box.left() + r, box.bottom());
    path.quadTo(box.bottomLeft(), {box.left(), box.bottom() - r});
    path.lineTo(box.left(), box.top() + r);
    path.quadTo(box.topLeft(), {box.left() + r, box.top()});
    painter.fillPath(path, m_style.fill);
}
