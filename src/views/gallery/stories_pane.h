#pragma once

#include <QWidget>

class ProjectModel;

namespace Hosted {
class Client;
}
struct StoryStyles;
struct Styles;

//! The story controls and cards over a sample project, drawn with one appearance's
//! styles. Edits of the points fail, to show the failure sentence.
class StoriesPane : public QWidget
{
    Q_OBJECT
public:
    StoriesPane(const Styles &styles, const StoryStyles &stories, ProjectModel &model, const QString &title,
                QWidget *parent = nullptr);

    //! The sample project: a checkout epic with three stories, two releases, sprint 4 running.
    static ProjectModel *sampleModel(Hosted::Client &client, QObject *parent);
};
