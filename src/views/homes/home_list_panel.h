#pragma once

#include <QTimer>
#include <QWidget>

#include <optional>

class HomePanel;
class QVBoxLayout;
struct HomeContext;

//! A home panel whose body is a list at its top, rebuilt by the subclass's refresh()
//! once per event-loop turn after schedule().
class HomeListPanel : public QWidget
{
    Q_OBJECT
public:
    HomePanel *panel() const { return m_panel; }

protected:
    //! The panel takes `action` (may be null), shown at the header's end.
    HomeListPanel(const HomeContext &context, const QString &title, const std::optional<QString> &hint,
                  QWidget *parent, QWidget *action = nullptr);

    void schedule();
    virtual void refresh() = 0;
    //! Takes every row out of the list and deletes it.
    void clearList();
    QVBoxLayout *list() const { return m_list; }

    const HomeContext &m_context;

private:
    HomePanel *m_panel;
    QVBoxLayout *m_list;
    QTimer m_pending;
};
