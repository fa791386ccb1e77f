/*
 * Asks through a file dialog for one picture and turns an empty answer into no value.
 */
#include "views/people/picture_picker.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QImageReader>

std::optional<QString> pickPictureWithDialog(QWidget *parent, const QString &title)
{
    QString patterns = QStringLiteral("*.png *.jpg *.jpeg *.webp");
    // HEIC is offered only where Qt can read it; the filter then ends in "*.webp *.heic".
    if (QImageReader::supportedImageFormats().contains("heic"))
        patterns += QStringLiteral(" *.heic");
    const QString file = QFileDialog::getOpenFileName(
        parent, title, QString(), QCoreApplication::translate("PicturePicker", "Images (%1)").arg(patterns));
    if (file.isEmpty())
        return std::nullopt;
    return file;
}
