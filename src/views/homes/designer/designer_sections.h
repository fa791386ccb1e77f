#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

namespace Homes {
class CommentThread;
struct Context;
} // namespace Homes

namespace Homes::Designer {

class FilesPanel;
class NeedsPanel;
class UxCard;

//! The designer's lens: the stories needing design beside the UX document card (three
//! fifths and two fifths from 832 wide, stacked below), the design files and the
//! feedback on them. It reads the sample change request's state when shown and again
//! whenever that request's number of versions changes; a read overtaken by a newer one
//! is dropped.
class Sections : public QWidget
{
    Q_OBJECT
public:
    explicit Sections(const Context &context, QWidget *parent = nullptr);

    QString crState() const { return m_crState; }
    NeedsPanel *needs() const { return m_needs; }
    //! Null while the UX document doesn't qualify.
    UxCard *uxCard() const { return m_ux; }
    FilesPanel *files() const { return m_files; }
    CommentThread *feedback() const { return m_feedback; }

Q_SIGNALS:
    //! After a read of the state was taken.
    void crStateRead(const QString &crState);

private:
    void readCrState();
    void placeUxCard();
    void placeFeedback();

    const Context &m_context;
    QString m_crState = QStringLiteral("approved_now");
    std::optional<qsizetype> m_crVersions;
    quint64 m_generation = 0;
    QWidget *m_pair;
    NeedsPanel *m_needs;
    UxCard *m_ux = nullptr;
    FilesPanel *m_files;
    CommentThread *m_feedback = nullptr;
    QWidget *m_feedbackPanel = nullptr;
    QStringList m_feedbackIds;
    std::optional<QString> m_feedbackTarget;
};

} // namespace Homes::Designer
