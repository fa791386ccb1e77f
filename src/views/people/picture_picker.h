#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

//! Asks for one picture file: PNG, JPEG or WebP, and HEIC when an image plugin reads
//! it. None when the person cancels.
using PicturePicker = std::function<std::optional<QString>(QWidget *parent, const QString &title)>;

//! The file dialog that picks a picture.
std::optional<QString> pickPictureWithDialog(QWidget *parent, const QString &title);
