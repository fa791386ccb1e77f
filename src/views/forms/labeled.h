#pragma once

#include <QWidget>

#include <optional>

class QLabel;
struct LabeledStyle;

//! One form field under its label; a hint, when given, follows the label on its line.
//! The label is the field's buddy and, unless it has one, its accessible name; the hint
//! its description. Content that takes no focus lends them to the first text field in it.
class Labeled : public QWidget
{
    Q_OBJECT
public:
    //! Takes ownership of `content`.
    Labeled(const LabeledStyle &style, const QString &label, const std::optional<QString> &hint,
            QWidget *content, QWidget *parent = nullptr);

    QString label() const;
    //! No value when the field has no hint.
    std::optional<QString> hint() const;
    QWidget *content() const { return m_content; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    const LabeledStyle &m_style;
    QLabel *m_label;
    QLabel *m_hint = nullptr;
    QWidget *m_content;
};
