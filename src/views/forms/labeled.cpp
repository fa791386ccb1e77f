/*
 * Stacks a line with label and hint over a field and ties them together for screen readers. The
 * constructor builds the line, finds the widget that takes the text, and gives it the buddy link
 * and the accessible texts. applyStyle dresses the labels at the end of construction, and
 * changeEvent runs it again when the palette changes.
 */
#include "views/forms/labeled.h"

#include "views/theme/form_styles.h"
#include "views/controls/label_p.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVBoxLayout>

Labeled::Labeled(const LabeledStyle &style, const QString &label, const std::optional<QString> &hint,
                 QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_label(plainLabel(label))
    , m_content(content)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(m_style.hintGap);
    line->addWidget(m_label);
    if (hint) {
        m_hint = plainLabel(*hint);
        line->addWidget(m_hint);
    }
    // Takes the spare width, so the hint stays right behind the label.
    line->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(m_style.spacing);
    layout->addLayout(line);
    layout->addWidget(content);
    // Screen readers name the field by its label, and read the hint as its description.
    // Content that takes no focus is a row around the field (a field and its button).
    QWidget *field = content;
    // findChildren looks through the whole subtree, and the first text field it finds is taken.
    // Without one, the content itself stays the field.
    if (content->focusPolicy() == Qt::NoFocus) {
        for (QWidget *child : content->findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(child) || qobject_cast<QTextEdit *>(child) || qobject_cast<QPlainTextEdit *>(child)) {
                field = child;
                break;
            }
        }
    }
    m_label->setBuddy(field);
    // A name or description that the content already carries is kept, so set it before passing the
    // content in.
    if (field->accessibleName().isEmpty())
        field->setAccessibleName(label);
    if (hint && field->accessibleDescription().isEmpty())
        field->setAccessibleDescription(*hint);
    applyStyle();
}

QString Labeled::label() const
{
    return m_label->text();
}

// A hint given as an empty string still has its label and comes back as an empty value, not as
// nullopt.
std::optional<QString> Labeled::hint() const
{
    if (!m_hint)
        return std::nullopt;
    return m_hint->text();
}

void Labeled::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void Labeled::applyStyle()
{
    dressLabel(m_label, m_style.labelFont, m_style.label);
    if (m_hint)
        dressLabel(m_hint, m_style.hintFont, m_style.hint);
}
