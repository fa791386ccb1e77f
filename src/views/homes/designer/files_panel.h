#pragma once

#include "core/rows/file_rows.h"
#include "views/controls/painted_button.h"
#include "views/theme/tokens.h"

#include <QList>
#include <QImage>
#include <QWidget>

#include <QCoro/QCoroTask>

class ProjectRefresh;
class ResponsiveGrid;
class QPainter;

namespace Homes {
class EmptyNote;
struct Context;
} // namespace Homes

namespace Homes::Designer {

//! The symbol and tint of a design file, by the lower-cased extension of its name.
struct FileIcon
{
    QString symbol;
    Color::Token tint = Color::Token::muted;
    friend bool operator==(const FileIcon &, const FileIcon &) = default;
};
FileIcon fileIcon(const QString &name);
//! True when the name's extension is one of the image types the gallery decodes.
bool isDesignImage(const QString &name);

//! The drawn placeholder of a design-tool frame: a dot grid behind two small white
//! mock frames, a form and a profile card.
namespace FigmaSketch {
void paint(QPainter &painter, const QRectF &area, const Tokens &colors);
} // namespace FigmaSketch

//! One design file: a 4:3 thumbnail over a rule and its symbol and name, in a rounded
//! frame that turns stronger under the pointer; a click opens the file. Pictures are
//! fetched into the local cache and decoded at thumbnail size; until then, and when
//! they can't be decoded, the file's symbol stands in.
class FileCard : public PaintedButton
{
    Q_OBJECT
public:
    FileCard(const Context &context, const FileRow &file, QWidget *parent = nullptr);

    //! Takes the file's new row; a new blob key loads the picture again.
    void setFile(const FileRow &file);
    const FileRow &file() const { return m_file; }
    //! The decoded picture; null until it loaded or when it can't be.
    const QImage &image() const { return m_image; }
    bool showsSketch() const;
    //! The border's colour token now.
    Color::Token border() const { return isHovered() ? Color::Token::lineStrong : Color::Token::line; }

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    //! After a load ended, with or without a picture.
    void loaded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<> load();

    const Context &m_context;
    FileRow m_file;
    std::optional<QString> m_blobKey;
    QImage m_image;
    quint64 m_generation = 0;
};

//! The files under the design folder as a grid of cards, by id; rebuilt when the tree changes.
class FilesPanel : public QWidget
{
    Q_OBJECT
public:
    explicit FilesPanel(const Context &context, QWidget *parent = nullptr);

    QList<FileCard *> cards() const;
    bool isEmptyShown() const;

private:
    void refresh();

    const Context &m_context;
    EmptyNote *m_empty;
    ResponsiveGrid *m_grid;
    QList<FileCard *> m_cards;
    ProjectRefresh *m_refresh;
};

} // namespace Homes::Designer
