#pragma once

#include "core/rows/file_rows.h"
#include "core/rows/project_records.h"
#include "views/controls/painted_button.h"
#include "views/homes/frame/list_panel.h"

#include <QWidget>

namespace Homes {
class Text;
struct Context;
} // namespace Homes

namespace Homes::Designer {

//! One story that needs design: its key, the need, where the story is planned and the
//! design frame, and the state beside them (under them when less than 180 is left).
//! A click opens the frame, else the story, else the sample change request.
class NeedRow : public PaintedButton
{
    Q_OBJECT
public:
    NeedRow(const Context &context, const DesignNeed &need, QWidget *parent = nullptr);

    QString key() const;
    QString placeLine() const;
    QString stateLabel() const;
    //! What a click opens; none when nothing can be opened.
    std::optional<QString> target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Text *m_key;
    Text *m_place;
    Text *m_state;
    std::optional<QString> m_target;
};

//! The stories needing design, from the fact "designNeeds". The sample need of "vd41"
//! shows only once that story exists or while the sample change request is pending.
class NeedsPanel : public ListPanel
{
    Q_OBJECT
public:
    explicit NeedsPanel(const Context &context, QWidget *parent = nullptr);

    void setCrState(const QString &crState);
    QList<NeedRow *> rows() const;

private:
    //! A need with what its row reads of the store.
    struct Shown
    {
        DesignNeed need;
        std::optional<FileRow> story;
        std::optional<FileRow> frame;
        bool sample = false;
        friend bool operator==(const Shown &, const Shown &) = default;
    };

    void refresh() override;

    QString m_crState = QStringLiteral("approved_now");
};

} // namespace Homes::Designer
