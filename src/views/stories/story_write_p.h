#pragma once

#include "views/stories/story_edit.h"

class QLabel;

//! Runs \a edit through \a write in its own task. The failure label is hidden when the
//! write starts and shows "Couldn't change the <field> of <key>: <reason>" when it fails.
void runStoryEdit(const StoryWriter &write, const StoryEdit &edit, const QString &key, QLabel *failure);
