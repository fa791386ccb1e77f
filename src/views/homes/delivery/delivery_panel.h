#pragma once

#include <QTimer>
#include <QWidget>

struct HomeContext;

//! A block of the delivery home that rebuilds its content from the store: at once, then
//! once per event-loop turn after the files, versions, facts or (when asked) the risks
//! changed. A panel with nothing to show hides itself.
class DeliveryPanel : public QWidget
{
    Q_OBJECT
public:
    //! Rebuilds the content now.
    void refresh();
    //! Null while hidden.
    QWidget *content() const { return m_content; }

protected:
    enum class Follows { documents, documentsAndRisks };
    DeliveryPanel(const HomeContext &context, Follows follows, QWidget *parent);
    //! The content for the store as it is now; null when there is nothing to show.
    virtual QWidget *build() = 0;
    void schedule();

    const HomeContext &m_context;

private:
    QWidget *m_content = nullptr;
    QTimer m_pending;
};
