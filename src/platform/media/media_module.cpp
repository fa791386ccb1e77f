/*
 * Finds, loads and keeps the media plugin for the whole process. The first module() call that
 * succeeds stores the interface pointer in one shared state, and later calls return it without
 * touching the disk. A failed call leaves a translated sentence there instead, which moduleError()
 * hands out until a load succeeds.
 */
#include "platform/media/media_module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace Media {

namespace {

struct Loaded
{
    QString directory;
    Module *module = nullptr;
    QString error;
};

Loaded &loaded()
{
    static Loaded state;
    return state;
}

} // namespace

QString moduleDirectory()
{
    if (!loaded().directory.isEmpty())
        return loaded().directory;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QStringLiteral(VANTOLY_MODULE_DIR));
}

void setModuleDirectory(const QString &directory)
{
    // Doesn't replace a module that is already loaded; an empty directory brings back the default
    // one.
    loaded().directory = directory;
}

Module *module()
{
    Loaded &state = loaded();
    if (state.module)
        return state.module;
    // A failed load is tried again on the next call: the file may have been put back.
    const QString path = QDir(moduleDirectory()).filePath(QStringLiteral(VANTOLY_MODULE_FILE));
    // The loader going out of scope doesn't unload the plugin, so the kept pointer stays valid.
    QPluginLoader loader(path);
    QObject *instance = loader.instance();
    state.module = qobject_cast<Module *>(instance);
    if (state.module) {
        state.error.clear();
        return state.module;
    }
    // A plugin that loaded but doesn't offer this interface is let go again before the failure is
    // reported.
    if (instance)
        loader.unload();
    const QString where = QDir::toNativeSeparators(path);
    if (!QFileInfo::exists(path)) {
        state.error = QCoreApplication::translate(
                          "Media", "Previews, sound and the microphone need Vantoly's media module, which is missing from %1.")
                          .arg(where);
    } else {
        QString reason = loader.errorString();
        while (reason.endsWith(u'.'))
            reason.chop(1);
        state.error = QCoreApplication::translate(
                          "Media", "Previews, sound and the microphone need Vantoly's media module, which couldn't be loaded from %1 (%2).")
                          .arg(where, reason);
    }
    return nullptr;
}

QString moduleError()
{
    return loaded().error;
}

} // namespace Media
