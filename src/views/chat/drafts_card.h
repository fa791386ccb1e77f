#pragma once

#include "core/rows/account_rows.h"
#include "core/rows/chat_rows.h"

#include <QHash>
#include <QWidget>

class ProjectModel;
struct DraftsCardStyle;

//! The documents a reply wrote or changed, one row each: its icon, path, the version the
//! reply wrote and what became of it. A row opens its file; the row of a file that is
//! gone is disabled. Reads the store when built: build another to show newer state.
class DraftsCard : public QWidget
{
    Q_OBJECT
public:
    //! \a style must outlive the card; \a people are the account's profiles by id.
    DraftsCard(const DraftsCardStyle &style, const ProjectModel &model, const QHash<QString, Person> &people,
               const QList<ChatCard::DraftRef> &drafts, QWidget *parent = nullptr);

Q_SIGNALS:
    void opened(const QString &fileId);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const DraftsCardStyle &m_style;
};
