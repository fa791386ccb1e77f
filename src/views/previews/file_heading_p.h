#pragma once

class QString;
class QVBoxLayout;
struct PreviewStyle;

//! Adds the file's symbol and, under it, its name, both centred: the head of a
//! preview that shows no content of the file.
void addFileHeading(QVBoxLayout *layout, const PreviewStyle &style, const QString &fileName);
