#pragma once

#include <QString>
#include <QUrl>

class QMenu;
class QWidget;

//! Sharing a join link: "Copy link" puts its text on the clipboard, "Send by e-mail…"
//! opens a new message in the mail program with the link in its body.
namespace ShareLink {

//! Replaces the clipboard's content with \a link as plain text.
void copy(const QUrl &link);
//! The mailto: address of a message inviting to \a place with \a link.
QUrl mailto(const QUrl &link, const QString &place);
//! A menu of both ways, owned by \a parent.
QMenu *menu(const QUrl &link, const QString &place, QWidget *parent);

} // namespace ShareLink
