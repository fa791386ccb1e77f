#pragma once

#include <QWidget>

class QLabel;
struct MarkStyle;
struct SignInStyle;

//! The mark at 24 beside the word "vantoly", at the top of the sign-in form column.
class Logo : public QWidget
{
    Q_OBJECT
public:
    Logo(const MarkStyle &mark, const SignInStyle &style, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    const SignInStyle &m_style;
    QLabel *m_word;
};
