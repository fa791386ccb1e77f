#pragma once

#include <QDialog>
#include <QJsonValue>

#include <optional>

class Account;
class PushButton;
class QLabel;
class Sheet;
struct Styles;

//! The sheet of an invite link: looks the invitation up, names its workspace, who sent
//! it and how many are in it, warns when it was sent to another address, and joins.
//! A join reloads the account and closes the sheet; a failure stays in it.
class JoinInviteSheet : public QDialog
{
    Q_OBJECT
public:
    //! One invitation as the server previews it.
    struct Preview
    {
        QString workspace_name;
        std::optional<QString> invited_by;
        QString email;
        bool accepted = false;
        qint64 members = 0;

        static Preview fromJson(const QJsonValue &value);
    };
    //! What the lookup brought: nothing yet, a preview, a dead link, or a failure's reason.
    struct Lookup
    {
        bool done = false;
        std::optional<Preview> preview;
        std::optional<QString> failure;
    };

    JoinInviteSheet(const Styles &styles, Account &account, const QString &token, QWidget *parent = nullptr);

    static QString title(const Lookup &lookup);
    static QString subtitle(const Lookup &lookup);
    //! The line under the subtitle: used already, or sent to another address than \a signedIn.
    static std::optional<QString> notice(const Preview &preview, const QString &signedIn);

    Sheet *sheet() const { return m_sheet; }
    PushButton *joinButton() const { return m_join; }
    PushButton *notNowButton() const { return m_notNow; }
    QString noticeText() const;
    //! The failure line of the last join; empty when none shows.
    QString failure() const;

    //! Accepts the invitation.
    void join();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void present(const Lookup &lookup);
    void joined(const QString &failure);

    const Styles &m_styles;
    Account &m_account;
    QString m_token;
    Lookup m_lookup;
    Sheet *m_sheet;
    QLabel *m_notice;
    QLabel *m_failure;
    PushButton *m_notNow;
    PushButton *m_join;
};
