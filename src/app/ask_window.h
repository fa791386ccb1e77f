#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

class MacApp;
class QuickAskView;
class Theme;

//! The floating Ask window: frameless, above ordinary windows, as wide as its content,
//! which is the quick ask's view. Escape closes it.
class AskWindow : public QWidget
{
    Q_OBJECT
public:
    AskWindow(MacApp &mac, Theme &theme, QWidget *parent = nullptr);

    QuickAskView *view() const { return m_view; }

    //! The top-left corner for a window \a width wide on a screen whose free area is
    //! \a available: centred across, its top 22 % of the free height down.
    static QPointF defaultPosition(const QRectF &available, qreal width, qreal topFraction);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QuickAskView *m_view;
};
