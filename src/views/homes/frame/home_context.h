#pragma once

#include "views/project/home_nav.h"

#include <QDateTime>

#include <functional>

class Account;
class ImageCache;
class ProjectModel;
class Theme;

namespace Homes {

//! What the views of a role home share: the open project's store, the signed-in
//! account, the desk's navigation, the theme, the picture cache and the clock. The
//! home views reach the desk only through it. It outlives every view of the home.
struct Context
{
    ProjectModel &model;
    Account &account;
    HomeNav nav;
    Theme &theme;
    ImageCache *images = nullptr;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
};

} // namespace Homes
