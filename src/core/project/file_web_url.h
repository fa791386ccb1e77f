#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class Account;
class ProjectModel;

//! The file's page on the product's site: <site>/p/<workspace>/<project>/<path…>; none
//! when the account does not know the project's workspace.
std::optional<QUrl> fileWebUrl(const Account &account, const ProjectModel &model, const QString &fileId);
