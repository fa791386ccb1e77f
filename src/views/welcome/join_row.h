#pragma once

#include "core/account/people.h"

#include <QWidget>

class ImageCache;
class PushButton;
class QLabel;
struct Styles;

//! One workspace offered to the user: its logo or initials, its name, who invited the
//! user or which domain it is open to, its head count, and "Join" at the trailing edge
//! (under the text when the row is narrow).
class JoinRow : public QWidget
{
    Q_OBJECT
public:
    //! \a email is the user's address, for the domain an open workspace names.
    JoinRow(const Styles &styles, ImageCache *images, const People::Joinable &workspace, const QString &email,
            QWidget *parent = nullptr);

    //! "<lead> · <n> member(s)".
    static QString detail(const People::Joinable &workspace, const QString &email);

    People::Joinable workspace() const { return m_workspace; }
    PushButton *joinButton() const { return m_join; }
    QString detailText() const;
    //! While \a joining is a workspace id, every button is disabled and this row's turns
    //! when the id is its own.
    void setJoining(const std::optional<QString> &joining);

Q_SIGNALS:
    void joinClicked(const People::Joinable &workspace);

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void applyStyle();

    const Styles &m_styles;
    People::Joinable m_workspace;
    QLabel *m_name;
    QLabel *m_detail;
    PushButton *m_join;
};
