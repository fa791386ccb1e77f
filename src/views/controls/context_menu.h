#pragma once

#include <QColor>
#include <QMenu>

class QStyleOptionMenuItem;

//! A menu whose destructive items (a change such as deleting) read in a warning colour,
//! as the platform's own menus show them; the rest of the menu is the style's.
class ContextMenu : public QMenu
{
    Q_OBJECT
public:
    //! \a destructive: the text colour of destructive items.
    explicit ContextMenu(const QColor &destructive, QWidget *parent = nullptr);

    //! Adds an item titled \a text drawn in the destructive colour.
    QAction *addDestructiveAction(const QString &text);
    static bool isDestructive(const QAction *action);

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override;

private:
    QColor m_destructive;
};
