#pragma once

#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

class QLabel;

//! "Let anyone with an @<domain> email join": a checkable box in a rounded frame; a
//! click anywhere on it toggles it.
class DomainCheck : public PaintedButton
{
    Q_OBJECT
public:
    //! `colors` are read at every paint.
    DomainCheck(const Tokens &colors, const QString &domain, QWidget *parent = nullptr);

    QString headline() const;

protected:
    FocusRing focusRing() const override;
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const Tokens &m_colors;
    QLabel *m_box;
    QLabel *m_headline;
    QLabel *m_detail;
};
