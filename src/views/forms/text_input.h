#pragma once

#include <QLineEdit>

struct FieldStyle;

//! A single-line text field in the form chrome: fixed height, rounded background,
//! an outline that darkens and thickens while the field has focus.
class TextInput : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextInput(const FieldStyle &style, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const FieldStyle &m_style;
};
