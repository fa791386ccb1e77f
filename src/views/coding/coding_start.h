#pragma once

class ProjectModel;
class QWidget;

//! Coding surfaces start the project's coding and connectors stores when they are shown,
//! once the project is online (its channel joined): a project that never goes online, such
//! as a sample or a model without a backend, opens no channel.
namespace CodingStart {

//! Starts both stores when the project's channel is joined; does nothing otherwise.
void ifOnline(ProjectModel &model);
//! Starts both stores each time the project's channel joins while \a view is visible.
void onJoin(QWidget *view, ProjectModel &model);

} // namespace CodingStart
