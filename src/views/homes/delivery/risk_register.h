#pragma once

#include "core/rows/project_records.h"
#include "views/homes/delivery/delivery_panel.h"
#include "views/theme/tokens.h"

#include <QSet>
#include <QWidget>

#include <functional>

class QGridLayout;
class Theme;
class WidthSwitch;

namespace Homes {
class Text;
} // namespace Homes

namespace Homes::Delivery {

//! The badge of a risk the agent found: sparkles and "Vantoly spotted" on the brand tint.
class SpottedBadge : public QWidget
{
    Q_OBJECT
public:
    explicit SpottedBadge(Theme &theme, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Theme &m_theme;
};

//! A risk's owner: the owner picker for the register's owner, else the owner's face and
//! name, or "Unassigned".
class RiskOwner : public QWidget
{
    Q_OBJECT
public:
    RiskOwner(const Context &context, const Risk &risk, bool owns, QWidget *parent = nullptr);
};

//! "Risk register": every risk, most severe first, as a table from 620 wide, else as a
//! list, of which only the rows near the view are built. The table's columns line up
//! across its rows: each is as wide as its widest cell. The project manager assigns
//! owners in place; everybody else reads them. The last failed assignment shows under
//! the risks until one succeeds.
class RiskRegister : public Block
{
    Q_OBJECT
public:
    explicit RiskRegister(const Context &context, QWidget *parent = nullptr);
    //! Null without risks.
    WidthSwitch *layouts() const;

protected:
    QWidget *build() override;

private:
    //! The widths of the table's severity, owner and review columns; the risk column takes the rest.
    struct Columns
    {
        int severity = 0;
        int owner = 0;
        int review = 0;
    };
    //! The table in `host`: the headers and a row per risk.
    void table(QWidget *host, const QList<Risk> &risks, bool owns);
    QWidget *tableRow(const Risk &risk, bool owns, const Columns &columns);
    //! The table's grid in `host`: its columns as wide as `columns` at least.
    static QGridLayout *tableGrid(QWidget *host, const Columns &columns);
    //! The widest cell of each column, `headers` (the four) included.
    Columns widest(const QList<Risk> &risks, bool owns, const QList<QWidget *> &headers);
    QWidget *severityCell(const Risk &risk);
    RiskOwner *ownerCell(const Risk &risk, bool owns);
    Text *reviewCell(const Risk &risk);
    //! The list in `host`: an entry per risk, dividers between them.
    void list(QWidget *host, const QList<Risk> &risks, bool owns);
    QWidget *listEntry(const Risk &risk, bool owns);
    static QStringList keys(const QList<Risk> &risks);
    //! The owner of a risk; a failed assignment of its picker shows under the risks.
    RiskOwner *owner(const Risk &risk, bool owns);
    //! The spotted badge and the story key a risk shows, in that order.
    QList<QWidget *> marks(const Risk &risk);
    Text *wrapped(const QString &text, const QFont &font, Color::Token token);

    QString m_failure;
    //! The files whose names the register shows: the risks' stories.
    QSet<QString> m_storyIds;
};

} // namespace Homes::Delivery
