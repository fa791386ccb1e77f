/*
 * Shows the project's design files as a grid of cards with a preview, an icon and a name.
 * FilesPanel::refresh() filters and sorts the model's files and lets followRows() match them to
 * cards, creating new ones or calling setFile() on existing ones. A card downloads and decodes its
 * picture in load(), a coroutine guarded by a generation count, and paints whatever it has in the
 * meantime. The file's kind and its name's extension decide between the sketch, a picture and a
 * plain icon.
 */
#include "views/homes/designer/files_panel.h"

#include "core/edits/file_edits.h"
#include "core/edits/project_edits.h"
#include "core/project/tree.h"
#include "core/homes/design_rules.h"
#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/followed_rows.h"
#include "views/layouts/responsive_grid.h"
#include "views/project/project_refresh.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace Homes::Designer {

using Color::Token;

namespace {

// Pictures are decoded to cover this size: a wide card at twice its density.
constexpr QSize thumbnailSize(640, 480);
// A line of 16 with 8 above and below; paintEvent() takes the same 8s off again.
constexpr int nameRowHeight = 8 + 16 + 8;

// Takes what follows the last dot in lower case: "Logo.PNG" gives "png" and "a.tar.gz" gives "gz".
// No dot, or a dot at the end, gives an empty string.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Shared by fileIcon() and isDesignImage(), so a type added here gets both the photo icon and a
// preview.
const QStringList &imageExtensions()
{
    static const QStringList extensions{"png", "jpg", "jpeg", "gif", "webp", "svg", "avif"};
    return extensions;
}

} // namespace

// Looks the extension up in a table built on the first call. "Notes.MD" finds the first row; an
// unknown or empty extension falls through to the plain document icon.
FileIcon fileIcon(const QString &name)
{
    struct Row
    {
        QStringList extensions;
        const char *symbol;
        Token tint;
    };
    static const QList<Row> rows{
        {{"md", "mdx"}, "doc.text", Token::stBlue},
        {{"story"}, "bookmark", Token::stGreen},
        {{"epic"}, "bolt", Token::stViolet},
        {{"pdf"}, "doc.richtext", Token::stRed},
        {{"fig", "sketch"}, "pencil.tip", Token::stPink},
        {{"csv", "xlsx", "xls"}, "tablecells", Token::stGreen},
        {{"board"}, "rectangle.split.3x1", Token::stTeal},
        {{"json", "yml", "yaml"}, "curlybraces", Token::stAmber},
        {imageExtensions(), "photo", Token::stViolet},
    };
    const QString extension = extensionOf(name);
    if (!extension.isEmpty()) {
        for (const Row &row : rows) {
            if (row.extensions.contains(extension))
                return {QString::fromLatin1(row.symbol), row.tint};
        }
    }
    return {QStringLiteral("doc"), Token::muted};
}

bool isDesignImage(const QString &name)
{
    return imageExtensions().contains(extensionOf(name));
}

namespace FigmaSketch {

// The drawing has a fixed size and is centred, not scaled to the area. Its own colours are fixed
// too, while the dots behind it follow the theme.
void paint(QPainter &painter, const QRectF &area, const Tokens &colors)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    if (area.width() > 5) {
        painter.setBrush(colors[Token::lineStrong]);
        for (qreal x = 5; x < area.width(); x += 10) {
            for (qreal y = 5; y < area.height(); y += 10)
                painter.drawEllipse(QPointF(area.left() + x, area.top() + y), 1, 1);
        }
    }
    const QColor dark(32, 34, 35);
    const QColor light(225, 227, 229);
    const QColor mid(201, 204, 207);
    const QColor green(0, 128, 96);
    // Two frames 64 wide, 8 apart, centred; the form decides their height.
    const qreal inner = 64 - 12;
    // From the top: padding 6, title 4, gap 4, three fields of 6 with 4 below each, 2 more, button
    // 6, padding 6, which makes 58. The offsets used below must add up to the same.
    const qreal formHeight = 6 + 4 + 4 + 3 * (6 + 4) + 2 + 6 + 6;
    const qreal left = area.center().x() - (64 + 8 + 64) / 2.0;
    const qreal top = area.center().y() - formHeight / 2;
    // Paints a white frame over its soft shadow and returns the inside, 6 in from each edge. It
    // leaves the brush white, so what is drawn next has to set its own.
    const auto frame = [&](qreal x) {
        const QRectF box(x, top, 64, formHeight);
        painter.setBrush(QColor(0, 0, 0, 26));
        painter.drawRoundedRect(box.translated(0, 1).adjusted(-0.75, -0.75, 0.75, 0.75), 3, 3);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(box, 3, 3);
        return box.adjusted(6, 6, -6, -6);
    };
    // The form: a title, three fields and a button at the trailing edge.
    QRectF form = frame(left);
    painter.setBrush(dark);
    painter.drawRoundedRect(QRectF(form.left(), form.top(), 32, 4), 2, 2);
    // The title's 4 and the gap of 4. The loop adds 30, so the button starts at 40 and ends at 46,
    // exactly the inner height of 58 - 12.
    qreal y = form.top() + 8;
    painter.setPen(QPen(light, 1));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i, y += 10)
        painter.drawRoundedRect(QRectF(form.left() + 0.5, y + 0.5, inner - 1, 5), 2, 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(green);
    painter.drawRoundedRect(QRectF(form.right() - 24, y + 2, 24, 6), 2, 2);
    // The profile card: an avatar over a name, centred.
    const QRectF card = frame(left + 64 + 8);
    // Avatar 12, gap 4, name bar 4: the 20 is centred as one block, and the name therefore starts
    // 16 below its top.
    const qreal stack = 12 + 4 + 4;
    const qreal cardTop = card.center().y() - stack / 2;
    painter.setBrush(light);
    painter.drawEllipse(QRectF(card.center().x() - 6, cardTop, 12, 12));
    painter.setBrush(mid);
    painter.drawRoundedRect(QRectF(card.center().x() - 18, cardTop + 16, 36, 4), 2, 2);
    painter.restore();
}

} // namespace FigmaSketch

FileCard::FileCard(const Context &context, const FileRow &file, QWidget *parent)
    : PaintedButton(parent)
    , m_context(context)
{
    setFont(context.theme.area<HomeStyles>().note);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag layouts would not ask heightForWidth(), and the preview would lose its 4
    // to 3 shape.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&context.theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    // Reads m_file at the time of the click, so a card given another row by setFile() opens that
    // one.
    connect(this, &QAbstractButton::clicked, this, [this] { m_context.nav.open(m_file.id); });
    // Comes last because it may start load(), which uses the context and the fields set up above.
    setFile(file);
}

void FileCard::setFile(const FileRow &file)
{
    const std::optional<QString> key = file.bodyString(QStringLiteral("blobKey"));
    // Has to be read before m_file is replaced. A first file without a key would compare equal to
    // the unset m_blobKey, so the key alone can't tell that nothing was loaded yet.
    const bool first = m_file.id.isEmpty();
    m_file = file;
    setAccessibleName(file.name);
    update();
    // A model refresh calls this for cards whose content is the same; comparing keys spares them
    // another download.
    if (first || key != m_blobKey) {
        m_blobKey = key;
        load();
    }
}

bool FileCard::showsSketch() const
{
    return m_file.kind == QLatin1String("figma");
}

QCoro::Task<> FileCard::load()
{
    const quint64 generation = ++m_generation;
    // A copy, since setFile() may replace m_file while the download is awaited.
    const FileRow file = m_file;
    QImage image;
    if (file.kind == QLatin1String("blob") && m_blobKey && isDesignImage(file.name)) {
        QPointer self(this);
        QString path;
        try {
            path = co_await ProjectEdits::of(m_context.model).files().download(file.id);
        } catch (const std::exception &) {
            // A failed download ends like a file without a picture: the image stays null and
            // paintEvent() draws the icon.
            path.clear();
        }
        // A newer load, or the card's end, makes this one moot.
        if (!self || generation != m_generation)
            co_return;
        if (!path.isEmpty()) {
            QImageReader reader(path);
            reader.setAutoTransform(true);
            // Read from the header, so large pictures are decoded straight to the smaller size.
            // 4000 x 2000 becomes 960 x 480, which covers 640 x 480; 300 x 200 would grow to 720 x
            // 480, but boundedTo() holds it at 300 x 200. If the size can't be told, the picture
            // is decoded in full.
            const QSize full = reader.size();
            if (full.isValid())
                reader.setScaledSize(full.scaled(thumbnailSize, Qt::KeepAspectRatioByExpanding).boundedTo(full));
            image = reader.read();
        }
    }
    // Also reached without a picture, which clears one left from an earlier key. For such files
    // nothing was awaited, so loaded() is emitted within the call to load().
    m_image = image;
    update();
    Q_EMIT loaded();
}

bool FileCard::hasHeightForWidth() const
{
    return true;
}

// The preview at 4 to 3, a dividing line of 1 and the name row: a width of 192 gives 144 + 1 + 32
// = 177. paintEvent() splits the height the same way, so the two must change together.
int FileCard::heightForWidth(int width) const
{
    return width * 3 / 4 + 1 + nameRowHeight;
}

QSize FileCard::sizeHint() const
{
    return {192, heightForWidth(192)};
}

void FileCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Tokens &colors = m_context.theme.styles().colors;
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    // Rounds the corners of all that is filled below, the picture included.
    painter.setClipPath(shape);

    const QRectF thumb(0, 0, width(), width() * 3 / 4);
    painter.fillRect(thumb, colors[Token::hover]);
    const FileIcon icon = fileIcon(m_file.name);
    if (showsSketch()) {
        FigmaSketch::paint(painter, thumb, colors);
    } else if (!m_image.isNull()) {
        // Fill the frame, cropping the overflow.
        const QSizeF scaled = QSizeF(m_image.size()).scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
        // Centred, so the overflow is cut evenly: 960 x 480 in a frame of 192 x 144 scales to 288
        // x 144 and starts at -48.
        const QRectF target(thumb.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.save();
        // Intersecting keeps the rounded corners; the default operation would replace that clip.
        painter.setClipRect(thumb, Qt::IntersectClip);
        painter.drawImage(target, m_image);
        painter.restore();
    } else {
        painter.save();
        painter.setOpacity(0.7);
        Icon::symbol(icon.symbol, colors[icon.tint], 24).paint(&painter, QRect(int(thumb.center().x()) - 12, int(thumb.center().y()) - 12, 24, 24));
        painter.restore();
    }
    painter.fillRect(QRectF(0, thumb.bottom(), width(), 1), colors[Token::line]);

    const qreal rowTop = thumb.bottom() + 1;
    const QRectF row(10, rowTop + 8, width() - 20, height() - rowTop - 16);
    Icon::symbol(icon.symbol, colors[icon.tint], 12).paint(&painter, QRect(int(row.left()) + 1, int(row.center().y()) - 6, 12, 12));
    painter.setPen(colors[Token::ink]);
    // The icon takes a slot of 14, with its 12 inset by 1, followed by a gap of 6.
    const QRectF name = row.adjusted(14 + 6, 0, 0, 0);
    painter.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(m_file.name, Qt::ElideRight, int(name.width())));

    // The border is drawn unclipped, as the clip's curve would shave its stroke at the corners.
    painter.setClipping(false);
    painter.setPen(QPen(colors[border()], 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 8, 8);
}

FilesPanel::FilesPanel(const Context &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_empty(new EmptyNote(context.theme, tr("No design files yet.")))
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_empty);
    auto *gridBox = new QWidget;
    m_grid = new ResponsiveGrid(12, {{800, 4}, {600, 3}, {0, 2}}, gridBox);
    column->addWidget(gridBox);
    auto *drop = new Text(context.theme, context.theme.area<HomeStyles>().meta, Token::muted,
                          tr("Drop images into design/ in the explorer"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new Panel(context.theme, tr("Design files"), tr("design/"), drop, content));

    // Must exist before the first refresh(), which calls drop() on it.
    m_refresh = new ProjectRefresh(context.model, {ProjectChanges::Kind::Files}, [this](const FileChanges &) { refresh(); },
                                   this);
    refresh();
}

// The cast relies on the grid holding nothing but the cards that refresh() creates.
QList<FileCard *> FilesPanel::cards() const
{
    QList<FileCard *> result;
    for (int i = 0; i < m_grid->count(); ++i)
        result.append(static_cast<FileCard *>(m_grid->itemAt(i)->widget()));
    return result;
}

bool FilesPanel::isEmptyShown() const
{
    // isHidden() reports the note's own flag, so the answer holds even while the panel itself
    // isn't on screen; isVisible() would be false then.
    return !m_empty->isHidden();
}

void FilesPanel::refresh()
{
    m_refresh->drop();
    QList<FileRow> files;
    for (const FileRow &file : m_context.model.files()) {
        if (!file.isFolder() && Tree::isInside(m_context.model.files(), file.id, Homes::designFolderId))
            files.append(file);
    }
    // Ordering by id gives the cards a fixed sequence that doesn't shift when a file's name
    // changes.
    std::sort(files.begin(), files.end(), [](const FileRow &a, const FileRow &b) { return a.id < b.id; });

    followRows(*m_grid, m_cards, files, [this](const FileRow &file) { return new FileCard(m_context, file); },
               [](FileCard *card, const FileRow &file) {
                   card->setFile(file);
                   return true;
               });
    m_empty->setVisible(files.isEmpty());
}

} // namespace Homes::Designer
