/*
 * Hands a join link on as plain text, either to the clipboard or through a mailto: address opened
 * by the desktop, with a menu that ties each way to an entry.
 */
#include "views/people/share_link.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMenu>

namespace ShareLink {

void copy(const QUrl &link)
{
    QGuiApplication::clipboard()->setText(link.toString(QUrl::FullyEncoded));
}

QUrl mailto(const QUrl &link, const QString &place)
{
    // Each part fully encoded, so a name holding "&" or "=" stays one value.
    const QString subject = QCoreApplication::translate("ShareLink", "Join %1 on Vantoly").arg(place);
    // fromEncoded() takes the string as already escaped, so the percent signs made here aren't
    // escaped a second time.
    return QUrl::fromEncoded("mailto:?subject=" + QUrl::toPercentEncoding(subject) + "&body="
                             + QUrl::toPercentEncoding(link.toString(QUrl::FullyEncoded)));
}

QMenu *menu(const QUrl &link, const QString &place, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The handlers capture the link by value, since they run after the caller's reference may be
    // gone.
    QObject::connect(menu->addAction(QCoreApplication::translate("ShareLink", "Copy link")), &QAction::triggered, menu,
                     [link] { copy(link); });
    QObject::connect(menu->addAction(QCoreApplication::translate("ShareLink", "Send by e-mail…")), &QAction::triggered,
                     menu, [link, place] { QDesktopServices::openUrl(mailto(link, place)); });
    return menu;
}

} // namespace ShareLink
