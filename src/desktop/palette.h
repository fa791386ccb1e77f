#pragma once

#include "desktop/palette_command.h"

#include <QDialog>
#include <QString>

#include <functional>

class PaletteFilter;
class PaletteModel;
class ProjectModel;
class QLineEdit;
class QListView;
class QModelIndex;
struct DeskStyles;

//! The desk's quick-open sheet: one field searching the project's files by path and the
//! desk's commands by title and keywords. The field keeps the focus: Up and Down move the
//! current row (stopping at either end), Return opens its file or runs its command, Escape
//! closes the sheet. The pointer makes the row under it current; a click runs it.
class Palette : public QDialog
{
    Q_OBJECT
public:
    Palette(ProjectModel &model, QList<PaletteCommand> commands, std::function<void(const QString &)> open,
            const DeskStyles &styles, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    QListView *list() const { return m_list; }
    //! The rows' titles as shown, headings and the empty text included, in order.
    QStringList rowTexts() const;
    //! The title of the current row, or empty.
    QString currentTitle() const;

    //! Return in the field.
    void submit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    //! Makes the nearest result \a step rows away current, skipping headings; stays at the ends.
    void move(int step);
    void selectFirst();
    void run(const QModelIndex &index);

    const std::function<void(const QString &)> m_open;
    PaletteModel *m_source;
    PaletteFilter *m_filter;
    QLineEdit *m_field;
    QListView *m_list;
    //! True between the removal of the current row and the end of that removal.
    bool m_currentGoes = false;
};
