#pragma once

#include "core/connectors/connectors.h"
#include "core/rows/account_rows.h"
#include "views/coding/coding_links.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

#include <optional>

class Dot;
class FieldGrid;
class LayoutButton;
class ProjectModel;
class PushButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;
struct Styles;

//! The top of the Coding page: a one-line summary of the project's coding, or, for an
//! admin, the PM or the tech lead, the form that switches it and picks the connection,
//! repository, branch and dev box. It starts from the stored settings; the page builds
//! it anew whenever they change. A listing superseded by a newer one is dropped.
class CodingSetup : public QWidget
{
    Q_OBJECT
public:
    CodingSetup(const Styles &styles, ProjectModel &model, QList<Connector> connectors, QWidget *parent = nullptr);

    void setPeople(const QHash<QString, Person> &people);
    void setLinks(CodingLinks links);

    bool isFormOpen() const;
    QString summary() const;
    //! Green while coding is on, faint while it is off.
    Dot *summaryDot() const { return m_dot; }
    QString failure() const;
    QString reposError() const;
    bool switchedOn() const { return m_enabled; }
    QString repo() const;
    QString size() const { return m_size; }
    //! Connection and repository side by side, rather than one above the other.
    bool fieldsSideBySide() const;
    int boxColumns() const;
    QString commitsNote() const;
    QComboBox *connectionPicker() const { return m_connection; }
    QComboBox *repositoryPicker() const { return m_repoPicker; }
    QLineEdit *repositoryField() const { return m_repoField; }
    QLineEdit *branchField() const { return m_branch; }
    LayoutButton *switchButton() const { return m_switch; }
    PushButton *saveButton() const { return m_save; }
    PushButton *settingsButton() const { return m_settings; }
    QToolButton *cancelButton() const { return m_cancel; }
    QLabel *warning() const { return m_warning; }
    void chooseSize(const QString &id);
    void save();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();
    void loadRepos();
    void fit();

    const Styles &m_styles;
    ProjectModel &m_model;
    const QList<Connector> m_connectors;
    QHash<QString, Person> m_people;
    CodingLinks m_links;
    bool m_open = false;
    bool m_enabled = false;
    QString m_connectorId;
    QString m_size;
    std::optional<QStringList> m_repos;
    std::optional<QString> m_reposError;
    bool m_saving = false;
    std::optional<QString> m_failure;
    //! Numbers each listing; only the newest one's outcome is shown.
    quint64 m_listing = 0;

    QWidget *m_summaryBox;
    QWidget *m_form;
    Dot *m_dot;
    QLabel *m_sentence;
    PushButton *m_settings;
    QLabel *m_offNote;
    LayoutButton *m_switch;
    QLabel *m_switchMark;
    QLabel *m_switchTitle;
    QLabel *m_switchNote;
    FieldGrid *m_fields;
    QComboBox *m_connection;
    QComboBox *m_repoPicker;
    QLineEdit *m_repoField;
    QLabel *m_reposFailure;
    QLineEdit *m_branch;
    FieldGrid *m_boxes;
    QList<LayoutButton *> m_boxCards;
    QLabel *m_boxNote;
    QLabel *m_commits;
    QLabel *m_failureLabel;
    PushButton *m_save;
    QToolButton *m_cancel;
    QLabel *m_warning;
};
