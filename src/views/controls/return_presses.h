#pragma once

#include <QObject>

//! Return and Enter press a focused tool button, as Space does: the rule PaintedButton
//! keeps for the buttons that paint themselves, for Qt's tool buttons. Installed on the
//! application, ahead of any shortcut on those keys.
class ReturnPresses : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
