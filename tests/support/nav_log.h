#pragma once

// What a home asked the desk to do, in order: "open <id>", "show <name>", "chat" and,
// with a text, "chat <text>". Header-only.

#include "views/project/home_nav.h"

#include <QStringList>

namespace TestSupport {

struct NavLog
{
    QStringList calls;
    HomeNav nav()
    {
        return HomeNav([this](const QString &id) { calls.append(QStringLiteral("open ") + id); },
                       [this](const QString &name) { calls.append(QStringLiteral("show ") + name); },
                       [this](const std::optional<QString> &text) {
                           calls.append(text ? QStringLiteral("chat ") + *text : QStringLiteral("chat"));
                       });
    }
};

} // namespace TestSupport
