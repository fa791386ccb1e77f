#pragma once

#include <QWidget>

struct PreviewStyle;
struct Styles;

//! Sheets and form fields, file icons, story status controls and previews drawn
//! with one appearance's styles. `files` is a folder of sample files to preview.
class ControlsPane : public QWidget
{
    Q_OBJECT
public:
    ControlsPane(const Styles &styles, const PreviewStyle &preview, const QString &files, const QString &title,
                 QWidget *parent = nullptr);
};
