#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

class CommentThread;
class DesignFilesPanel;
class DesignNeedsPanel;
class DesignUxCard;
struct HomeContext;

//! The designer's lens: the stories needing design beside the UX document card (three
//! fifths and two fifths from 832 wide, stacked below), the design files and the
//! feedback on them. It reads the sample change request's state when shown and again
//! whenever that request's number of versions changes; a read overtaken by a newer one
//! is dropped.
class DesignerSections : public QWidget
{
    Q_OBJECT
public:
    explicit DesignerSections(const HomeContext &context, QWidget *parent = nullptr);

    QString crState() const { return m_crState; }
    DesignNeedsPanel *needs() const { return m_needs; }
    //! Null while the UX document doesn't qualify.
    DesignUxCard *uxCard() const { return m_ux; }
    DesignFilesPanel *files() const { return m_files; }
    CommentThread *feedback() const { return m_feedback; }

Q_SIGNALS:
    //! After a read of the state was taken.
    void crStateRead(const QString &crState);

private:
    void readCrState();
    void placeUxCard();
    void placeFeedback();

    const HomeContext &m_context;
    QString m_crState = QStringLiteral("approved_now");
    std::optional<qsizetype> m_crVersions;
    quint64 m_generation = 0;
    QWidget *m_pair;
    DesignNeedsPanel *m_needs;
    DesignUxCard *m_ux = nullptr;
    DesignFilesPanel *m_files;
    CommentThread *m_feedback = nullptr;
    QWidget *m_feedbackPanel = nullptr;
    QStringList m_feedbackIds;
    std::optional<QString> m_feedbackTarget;
};
