/*
 * Lays out a heading, a scrolling body and a button row, and keeps the height of the window around
 * them in step with the content. Layout requests arrive in event for the sheet itself and in
 * eventFilter for the widget inside the body; both lead to fitLater, which queues a single fit.
 * fit takes the height from sizeHint, makes it the minimum and lets a parent window adjust to it.
 * reveal and showLine rely on that queue to scroll only after the sheet has fitted.
 */
#include "views/forms/sheet.h"

#include "views/theme/form_styles.h"
#include "views/controls/label_p.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

Sheet::Sheet(const SheetStyle &style, const QString &title, const QString &subtitle, int width, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_title(plainLabel(title))
    , m_subtitle(plainLabel(subtitle))
    , m_body(new QScrollArea)
    , m_content(new QVBoxLayout)
    , m_buttons(new QHBoxLayout)
{
    setFixedWidth(width);
    setMaximumHeight(m_style.maxHeight);
    m_subtitle->setWordWrap(true);

    auto *heading = new QVBoxLayout;
    heading->setSpacing(m_style.titleSpacing);
    heading->setContentsMargins(m_style.paddingX, m_style.titleTop, m_style.paddingX, m_style.titleBottom);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);

    auto *fields = new QWidget;
    auto *fieldsLayout = new QVBoxLayout(fields);
    fieldsLayout->setContentsMargins(m_style.paddingX, m_style.bodyTop, m_style.paddingX, m_style.bodyBottom);
    fieldsLayout->setSpacing(0);
    m_content->setSpacing(m_style.bodySpacing);
    fieldsLayout->addLayout(m_content);
    // When the body is taller than the form, the spare height gathers below the fields and does
    // not spread them apart.
    fieldsLayout->addStretch(1);
    // The fields' widget sits inside the scroll area, so its layout requests do not come to the
    // sheet's own event; the filter catches them.
    fields->installEventFilter(this);
    m_body->setWidget(fields);
    m_body->setWidgetResizable(true);
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The fields inside take the keyboard and scroll into view; the body itself is no Tab stop.
    m_body->setFocusPolicy(Qt::NoFocus);
    // Transparent, so the sheet's background shows behind the fields (setWidget
    // turned the fields' filling on).
    m_body->viewport()->setAutoFillBackground(false);
    fields->setAutoFillBackground(false);

    m_buttons->setSpacing(m_style.buttonSpacing);
    m_buttons->setContentsMargins(m_style.paddingX, m_style.buttonsTop, m_style.paddingX, m_style.buttonsBottom);
    // This stretch is what pushes the actions to the trailing end. setLeading inserts at index 0,
    // in front of it.
    m_buttons->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(heading);
    layout->addWidget(m_body, 1);
    layout->addLayout(m_buttons);
    applyStyle();
}

void Sheet::addContent(QWidget *content)
{
    m_content->addWidget(content);
    updateGeometry();
}

void Sheet::addAction(QWidget *action)
{
    m_buttons->addWidget(action, 0, Qt::AlignVCenter);
}

// A null leading just clears the place: the old widget is deleted, which also takes it out of the
// layout.
void Sheet::setLeading(QWidget *leading)
{
    delete m_leading;
    m_leading = leading;
    if (leading)
        m_buttons->insertWidget(0, leading, 0, Qt::AlignVCenter);
}

QString Sheet::title() const
{
    return m_title->text();
}

QString Sheet::subtitle() const
{
    return m_subtitle->text();
}

void Sheet::setTitle(const QString &title)
{
    m_title->setText(title);
}

void Sheet::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

QSize Sheet::sizeHint() const
{
    // As tall as the whole form, up to the maximum; past that the body scrolls.
    const auto tall = [w = width()](QLayoutItem *item) {
        // Wrapped text has a height only for a given width, so such items are measured at the
        // sheet's width, and the others by their size hint.
        return item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
    };
    QLayout *stack = layout();
    // Items 0 and 2 are the heading and the button row, in the order the constructor adds them.
    // The body between them is measured by the layout inside it, because a scroll area's own hint
    // does not grow with all of its content. With 80 + 300 + 60 the form needs 440; a maxHeight of
    // 400 cuts that to 400 and the body scrolls.
    const int height = tall(stack->itemAt(0)) + tall(m_body->widget()->layout()) + tall(stack->itemAt(2));
    return {width(), qMin(height, m_style.maxHeight)};
}

bool Sheet::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        fitLater();
    return QWidget::event(event);
}

bool Sheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body->widget() && event->type() == QEvent::LayoutRequest)
        fitLater();
    return QWidget::eventFilter(watched, event);
}

void Sheet::showEvent(QShowEvent *event)
{
    // Before the window appears, so it opens at the form's height.
    fit();
    QWidget::showEvent(event);
}

void Sheet::reveal(QWidget *content)
{
    fitLater();
    // After the queued fit and the layout requests it leads to.
    QTimer::singleShot(0, this, [this, target = QPointer<QWidget>(content)] {
        // The guarded pointer turns null when the content is deleted before the timer fires.
        if (target)
            m_body->ensureWidgetVisible(target, 0, 0);
    });
}

void Sheet::showLine(QLabel *line, const std::optional<QString> &text)
{
    line->setText(text.value_or(QString()));
    // Only nullopt hides the line; an empty string that is present still shows it.
    line->setVisible(text.has_value());
    if (text)
        reveal(line);
}

// Several requests in one turn lead to one fit, as m_fitQueued stays set until fit runs. A hidden
// sheet needs none, because showEvent fits it.
void Sheet::fitLater()
{
    // After the request at hand has laid the content out.
    if (m_fitQueued || !isVisible())
        return;
    m_fitQueued = true;
    QMetaObject::invokeMethod(this, &Sheet::fit, Qt::QueuedConnection);
}

void Sheet::fit()
{
    // Cleared first, so a layout request caused by the resizing below can queue another fit. The
    // height check then ends the chain once nothing changes any more.
    m_fitQueued = false;
    const int height = sizeHint().height();
    QWidget *window = parentWidget();
    if (height == minimumHeight() && height == this->height())
        return;
    setMinimumHeight(height);
    // Only a sheet placed directly in a window resizes it; deeper in a page just the minimum
    // height changes.
    if (!window || !window->isWindow())
        return;
    // Makes the window's layout take in the new minimum now, so that adjustSize does not work with
    // the old size.
    if (window->layout())
        window->layout()->activate();
    window->adjustSize();
}

void Sheet::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void Sheet::applyStyle()
{
    dressLabel(m_title, m_style.titleFont, m_style.title);
    dressLabel(m_subtitle, m_style.subtitleFont, m_style.subtitle);
    update();
}

void Sheet::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_style.background);
}
