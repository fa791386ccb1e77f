/*
 * Works out what the version bar shows, without touching any widget. The latest, the newest
 * settled and the selected version are found first, and the segments, changes, restore and approve
 * are each decided from them. Only markdown files get these controls; other kinds get just the
 * path. The versions must be in ascending order, as the last one is taken as the latest.
 */
#include "desktop/version_bar_state.h"

#include "core/account/roles.h"
#include "core/project/doc_changes.h"
#include "core/project/tree.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Uses the VersionBar context, so these texts are looked up with the widget's own translations.
QString tr(const char *text)
{
    return QCoreApplication::translate("VersionBar", text);
}

} // namespace

VersionBarState VersionBarState::of(const FileRow &file, const QList<Version> &versions, const QString &projectSlug,
                                    const QHash<QString, FileRow> &files, std::optional<qint64> shown,
                                    std::optional<bool> changes, const QList<Role> &roles, bool unsaved)
{
    VersionBarState state;
    state.chain = QStringList{projectSlug} + Tree::path(files, file.id);

    const bool markdown = file.kind == QLatin1String("markdown");
    const std::optional<Version> latest = versions.isEmpty() ? std::nullopt : std::optional(versions.last());
    const auto settledAt = std::find_if(versions.crbegin(), versions.crend(), [](const Version &v) { return !v.isDraft(); });
    const std::optional<Version> settled = settledAt == versions.crend() ? std::nullopt : std::optional(*settledAt);
    // The desk's choice wins; without one the latest version is selected.
    const std::optional<qint64> selected = shown ? shown : latest ? std::optional(latest->v) : std::nullopt;

    if (markdown && latest) {
        // With v3 settled and v4 a draft this gives "v3" and "v4 draft". When the latest is itself
        // settled, the check prevents a second segment for it.
        if (settled && settled->v != latest->v)
            state.segments.append({QStringLiteral("v%1").arg(settled->v), settled->v, selected == settled->v, false});
        QString title = QStringLiteral("v%1").arg(latest->v);
        if (unsaved)
            title += tr(" \u00b7 not saved yet");
        else if (latest->isDraft())
            title += tr(" draft");
        state.segments.append({title, latest->v, selected == latest->v, latest->isDraft()});
    }

    if (markdown && selected) {
        const auto current = std::find_if(versions.cbegin(), versions.cend(), [&](const Version &v) { return v.v == *selected; });
        const auto before = std::find_if(versions.crbegin(), versions.crend(), [&](const Version &v) { return v.v < *selected; });
        // Needs the selected version and an older one to compare with, so the first version gets
        // no switch. With versions 1, 2 and 4 and 4 selected, the text says "since v2".
        if (current != versions.cend() && before != versions.crend()) {
            const bool on = DocChanges::on(*current, versions, changes);
            state.changes = Changes{on, on ? tr("Hide what changed")
                                           : tr("Show what changed since v%1").arg(before->v)};
        }
    }

    const qint64 selectedV = selected.value_or(0);
    if (markdown && latest && selected && selectedV != latest->v && canEdit(roles)) {
        state.restore = selectedV;
        if (latest->isDraft())
            state.restoreReplaces = latest->v;
    }

    // Goes by the latest version, not the selected one: with v3 on show and v4 a draft, v4 is
    // offered.
    if (markdown && latest && latest->isDraft() && !unsaved && canApprove(roles, file.docRole))
        state.approve = latest->v;
    return state;
}

std::optional<FileMark> fileMark(const QList<Version> &versions)
{
    if (versions.isEmpty() || !versions.last().isDraft())
        return std::nullopt;
    // Drafts alone give unapproved; one settled version anywhere before the latest draft gives
    // redraft.
    const bool settled = std::any_of(versions.cbegin(), versions.cend(), [](const Version &v) { return !v.isDraft(); });
    return settled ? FileMark::redraft : FileMark::unapproved;
}
