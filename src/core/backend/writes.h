#pragma once

#include "core/backend/backend.h"
#include "core/backend/writes_payloads.h"
#include "core/rows/file_rows.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>
#include <stdexcept>

class QNetworkReply;

//! Server writes that need no project model, the bodies of the web-API and RPC calls
//! that create projects and workspaces and invite people, and the error of a failed
//! web-API call. Main thread.
namespace Writes {

//! The error of a failed web-API call, or of a check the caller words itself; what() is
//! exactly the sentence to show.
class Failure : public std::runtime_error
{
public:
    explicit Failure(const QString &message);
    QString message() const { return QString::fromUtf8(what()); }
};

//! A web-API reply: its HTTP status and body; status 0 when no HTTP reply came.
struct SiteReply
{
    int status = 0;
    QByteArray body;
    QString transportError; //!< why no HTTP reply came
};
//! Posts \a body of type \a contentType to the web-API \a path as the signed-in user and
//! returns whatever came back. Throws the backend's error when nobody is signed in.
QCoro::Task<SiteReply> exchange(QString path, QByteArray contentType, QByteArray body);
//! Sends a \a method request like exchange(); an empty \a contentType sends no body type.
//! \a started, when given, sees the reply as soon as it is sent, so that its caller may abort it.
QCoro::Task<SiteReply> exchange(QByteArray method, QString path, QByteArray contentType, QByteArray body,
                                std::function<void(QNetworkReply *)> started);
//! Sends the prepared \a site request with \a body, as exchange() does.
QCoro::Task<SiteReply> send(Backend::SiteRequest site, QByteArray body, std::function<void(QNetworkReply *)> started = {});
//! The body of a 2xx \a reply; throws Failure with Backend::siteError() for any other
//! status, and with the transport's text when no reply came.
QByteArray successBody(const SiteReply &reply);
//! A site reply's \a body as a JSON object; throws Json::DecodeError when it is none.
QJsonObject siteObject(const QByteArray &body);

//! Posts \a body as JSON to the web-API \a path as the signed-in user and returns the
//! reply's body when its status is 2xx. Throws Failure with Backend::siteError() for
//! any other status, with the transport's text when no reply came, and the backend's
//! error when nobody is signed in.
QCoro::Task<QByteArray> post(QString path, QJsonObject body);

//! The join link of an invitation token: the site address with "join/<token>".
QUrl joinLink(const QString &token);

//! Asks the site to e-mail the invitations of \a body; returns the addresses it e-mailed.
//! Never throws: no session, no reply or an unreadable one e-mail nobody.
QCoro::Task<QSet<QString>> emailInvites(EmailBody body);

//! One outcome per row, in order: its join link when it has a token, e-mailed when
//! \a emailed holds exactly its address.
QList<Invited> outcomes(const QList<InviteRow> &rows, const QSet<QString> &emailed);

//! Invites \a emails (sent unchanged, 50 a call) to the workspace as admins or members
//! (RPC invite_people) and has the site e-mail those given a token; one outcome per reply
//! row, in reply order. The e-mail step never fails the invitation.
QCoro::Task<QList<Invited>> invite(QString workspaceId, QStringList emails, bool admin);

//! Creates a project through the web API with \a members as its first members, in
//! \a workspaceId when given (the key is left out otherwise); returns its id. Throws
//! the backend's error when nobody is signed in, the transport's text when no reply came,
//! and Failure with Backend::siteError() for a refusal or a reply without a text "dbId".
QCoro::Task<QString> createProject(QString name, QString description, QString seed, QList<NewMember> members,
                                   std::optional<QString> workspaceId);

//! Creates a workspace with the caller as its admin (RPC create_workspace); returns its id.
QCoro::Task<QString> createWorkspace(WorkspaceParams params);

//! \a wanted unchanged when no name of \a among equals it ignoring case, else the first
//! free "<stem>-<n><.extension>" for n = 2, 3, …; a leading dot starts no extension.
QString uniqueName(const QString &wanted, const QStringList &among);

//! \a name with every run of characters other than word characters, ".", "-" and space
//! replaced by one "_": the last segment of a stored object's key.
QString safeName(const QString &name);

//! How an uploaded file is stored.
struct Upload
{
    QString kind; //!< "markdown", "csv", "text" or "blob"
    QString mime; //!< by the name's extension; "application/octet-stream" when unknown
    std::optional<QString> text; //!< the file as text, for every kind but a blob

    friend bool operator==(const Upload &, const Upload &) = default;
};
//! Text files of at most this many bytes are kept as text; larger ones are blobs.
constexpr qsizetype maxTextBytes = 400'000;
//! Markdown, CSV or text when the extension names text and \a bytes are valid UTF-8 of
//! at most maxTextBytes; a blob otherwise.
Upload classify(const QString &name, const QByteArray &bytes);

//! Stores the local file \a path as a node named \a name of the project's tree (under
//! \a parentId, or at the top) and returns the stored row: a markdown document with an
//! approved version 1, a text or CSV file with its text in the body, or a blob in the
//! bucket "project-files". Throws the first error met; undoes nothing.
QCoro::Task<FileRow> upload(QString path, QString projectId, std::optional<QString> parentId, QString name,
                            QString author);

//! Approves version \a v of the file when it is still a draft, then writes the activity
//! line "approved <name> v<n>" in the background. Throws Failure when no draft was
//! approved (approved already, changed, gone, or not the caller's to approve), and
//! the backend's error when the write fails.
QCoro::Task<> approve(QString projectId, QString fileId, QString fileName, qint64 v, QString who);

//! The activity record that uploads and approvals insert into `project_records`.
QJsonObject activityRecord(const QString &projectId, const QString &text, const QString &who,
                           const std::optional<QString> &fileId);

} // namespace Writes
