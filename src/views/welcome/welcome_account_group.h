#pragma once

#include "views/theme/tokens.h"

#include <QWidget>

class LinkButton;
class QLabel;
struct Styles;

//! The signed-in address and "Not you?" at the end of the welcome flow's brand bar, in
//! the first of three arrangements that fits its width: the whole address, "·" and
//! the button; the same with the address cut in its middle to 120 wide; the button
//! alone.
class WelcomeAccountGroup : public QWidget
{
    Q_OBJECT
public:
    enum class Arrangement { whole, cut, buttonOnly };

    //! `styles` are read at every paint.
    WelcomeAccountGroup(const Styles &styles, const QString &email, QWidget *parent = nullptr);

    LinkButton *notYou() const { return m_notYou; }
    Arrangement arrangement() const { return m_arrangement; }
    //! The address as shown; empty while it is hidden.
    QString shownEmail() const;

    //! The whole arrangement.
    QSize sizeHint() const override;
    //! The button alone.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int widthOf(Arrangement arrangement) const;
    void place();
    void applyStyle();

    const Tokens &m_colors;
    QString m_email;
    QLabel *m_address;
    QLabel *m_dot;
    LinkButton *m_notYou;
    Arrangement m_arrangement = Arrangement::whole;
};
