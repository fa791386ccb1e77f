#pragma once

#include "desktop/palette_command.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <functional>

class ProjectModel;
class QLineEdit;
class QVBoxLayout;
struct DeskStyles;

//! The desk's quick-open sheet: one field searching the project's files by path and the
//! desk's commands by title and keywords. Return opens the first file or runs the first
//! command; a click does the same for its row; Escape closes it.
class Palette : public QDialog
{
    Q_OBJECT
public:
    Palette(ProjectModel &model, QList<PaletteCommand> commands, std::function<void(const QString &)> open,
            const DeskStyles &styles, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QList<FileRow> results() const;
    QList<PaletteCommand> matching() const;
    //! The rows' titles as shown, headings and the empty text included, in order.
    QStringList rowTexts() const;
    //! The title of the highlighted row, or empty.
    QString firstTitle() const;

    //! Return in the field.
    void submit();

private:
    void refresh();

    ProjectModel &m_model;
    const QList<PaletteCommand> m_commands;
    const std::function<void(const QString &)> m_open;
    const DeskStyles &m_styles;
    QLineEdit *m_field;
    QWidget *m_list;
    QVBoxLayout *m_rows;
    QStringList m_rowTexts;
    QString m_first;
};
