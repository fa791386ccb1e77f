#pragma once

#include "core/homes/needs.h"
#include "core/rows/project_records.h"
#include "views/controls/painted_button.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class LazyColumn;
class ProjectModel;
class QMenu;

namespace Homes {
class Panel;
class Text;
struct Context;
} // namespace Homes

namespace Homes::Delivery {

//! The name nudges go to: the first name of the project's first product owner, "the PO"
//! when there is none or its profile is not loaded.
QString decider(const ProjectModel &model, const QHash<QString, Person> &people);

//! True when a blocked story's note asks the user: the note contains `first` (exact case).
//! An empty first name asks nobody.
bool asksMe(const std::optional<QString> &note, const QString &first);

//! A risk's owner as a menu of the project's members (client stakeholders left out),
//! the present owner checked. Shows the owner's face and name, or, without an owner,
//! an outlined `label` button.
class OwnerPicker : public PaintedButton
{
    Q_OBJECT
public:
    OwnerPicker(const Context &context, const Risk &risk, const QString &label = {},
                QWidget *parent = nullptr);
    ~OwnerPicker() override;

    QMenu *ownerMenu() const { return m_menu; }
    //! Where an assignment's end is told: "Couldn't assign it: <reason>" once the stored
    //! owner is back in the model after a failure, none after a success. `report` is
    //! called while `receiver` lives, also when this picker is gone by then (its row
    //! rebuilt by the owner set meanwhile).
    void reportOutcomes(QObject *receiver, std::function<void(const std::optional<QString> &)> report);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> assign(QString owner);

    const Context &m_context;
    Risk m_risk;
    QString m_label;
    QMenu *m_menu;
    QPointer<QObject> m_receiver;
    std::function<void(const std::optional<QString> &)> m_report;
};

//! "Needs decision": what waits on the user, a dot of its kind and the actions that
//! settle it: approve a draft, answer or nudge a blocker, pick a risk owner, let the
//! agent draft an empty document, or open the thing. Nudges and the last failure
//! outlive refreshes. An approved need's row stays, busy, until the need goes. For a
//! double-click interval after an action starts or rows move, presses on the rows'
//! actions do nothing: the second press of a double click would land on whatever took
//! the place of the first.
class Needs : public QWidget
{
    Q_OBJECT
public:
    explicit Needs(const Context &context, QWidget *parent = nullptr);

    //! Lists the needs afresh.
    void refresh();
    //! The row of the need `key`, or null.
    QWidget *row(const QString &key) const;
    QStringList keys() const;
    std::optional<QString> failure() const { return m_failure; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Starts the interval in which presses on the actions do nothing.
    void settle();
    //! What decides the actions of a need besides the need itself.
    QString actionState(const Homes::HomeNeed &need, const QString &deciderName, const QString &myFirst) const;
    QWidget *needRow(const Homes::HomeNeed &need, const QString &deciderName, const QString &myFirst);
    QList<QWidget *> actions(const Homes::HomeNeed &need, const QString &deciderName, const QString &myFirst);
    QCoro::Task<> approve(QString key, QString fileId, qint64 version);
    QCoro::Task<> draft(QString fileId);
    void showFailure(const std::optional<QString> &failure);

    const Context &m_context;
    Panel *m_panel = nullptr;
    std::optional<QString> m_hint;
    QWidget *m_content = nullptr; //!< kept across panels
    Text *m_empty = nullptr;
    LazyColumn *m_list = nullptr;
    QStringList m_order; //!< the needs' keys
    QHash<QString, Risk> m_risks; //!< by id, as of the last refresh
    QSet<QString> m_nudged;
    QSet<QString> m_approving; //!< keys whose approval runs or succeeded, while their need is listed
    QElapsedTimer m_settling;
    std::optional<QString> m_failure;
    Text *m_failureText = nullptr;
};

} // namespace Homes::Delivery
