/*
 * Builds a framed column of clickable rows, one per draft, and reports the file id of the row that
 * is clicked. The card looks each draft up in the project model once, while it is built, and hands
 * the row finished strings; a row has no link to the model afterwards. A row's layout then depends
 * on its width alone: one test, fitsOnOneLine(), decides its height, its painting and its tool
 * tip, so these have to stay in step.
 */
#include "views/chat/drafts_card.h"

#include "core/chat/draft_status.h"
#include "core/project/project_model.h"
#include "views/chat/chat_styles.h"
#include "views/controls/painted_button.h"
#include "views/controls/plain_text.h"
#include "views/controls/rounded_frame.h"
#include "views/project/file_icon.h"
#include "views/theme/icon.h"

#include <QFontMetrics>
#include <QPainter>
#include <QVBoxLayout>

namespace {

//! One draft: on one 30 px line when the whole path and the meta fit, else the path cut
//! in the middle above the meta, its status cut with "…" where the row is narrower
//! still; a row that cuts anything shows it whole in its tool tip.
class DraftRow : public PaintedButton
{
public:
    DraftRow(const DraftsCardStyle &style, const QString &symbol, bool markdown, const QString &path,
             const QString &version, const QString &status, QWidget *parent)
        : PaintedButton(parent)
        , m_style(style)
        , m_icon(Icon::symbol(symbol, markdown ? style.markdownIcon : style.icon, style.iconSize))
        , m_version(version)
        , m_status(status)
    {
        // The button's text carries the path, so measuring and painting read it back through
        // text(). The accessible name joins path, version and status, as in "docs/a.md, v3 draft,
        // kept"; without a version the middle part is left out. The tool tip of a cut row uses the
        // same string.
        setText(path);
        setAccessibleName(path + QStringLiteral(", ") + (version.isEmpty() ? status : version + QStringLiteral(", ") + status));
        setCursor(Qt::PointingHandCursor);
        // Not Fixed: a layout would cap the row at its one-line height and cut the meta
        // off a row that takes two lines.
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    }

    bool hasHeightForWidth() const override { return true; }
    // The layout asks about a candidate width, so the test takes the argument and not width(),
    // which may still hold the old size.
    int heightForWidth(int width) const override
    {
        return fitsOnOneLine(width) ? m_style.wideHeight : narrowHeight();
    }
    QSize sizeHint() const override { return {wideWidth(), m_style.wideHeight}; }
    // Leaves the texts out, so a long path can't force the card wide: the row folds to two lines
    // and cuts the path instead.
    QSize minimumSizeHint() const override { return {m_style.paddingX * 2 + m_style.iconSize, m_style.wideHeight}; }

protected:
    FocusRing focusRing() const override { return {m_style.focusRing, 2, m_style.rowRadius}; }

    void resizeEvent(QResizeEvent *event) override
    {
        // The path, version and status are fixed at construction, so what is cut changes with the
        // width and the tip is renewed here. An empty tip shows nothing.
        PaintedButton::resizeEvent(event);
        setToolTip(isCut() ? plainToolTip(accessibleName()) : QString());
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Painted first so that the icon and the texts land on top; a disabled row gets no fill.
        if (isHighlighted() && isEnabled()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_style.hover);
            painter.drawRoundedRect(rect(), m_style.rowRadius, m_style.rowRadius);
        }
        const QRect area = rect().adjusted(m_style.paddingX, 0, -m_style.paddingX, 0);
        const QFontMetrics title(m_style.title);
        const int textLeft = area.left() + m_style.iconSize + m_style.spacing;
        if (fitsOnOneLine(width())) {
            const int middle = area.center().y();
            m_icon.paint(&painter, QRect(area.left(), middle - m_style.iconSize / 2, m_style.iconSize, m_style.iconSize));
            painter.setFont(m_style.title);
            painter.setPen(m_style.titleColor);
            painter.drawText(QRect(textLeft, area.top(), title.horizontalAdvance(text()) + 1, area.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, text());
            // QRect::right() is left plus width minus 1, so right() + 1 is the true edge. In a 300
            // px row with 10 px padding and a 90 px meta, right() is 289 and the meta starts at
            // 200.
            paintMeta(painter, QRect(area.right() + 1 - metaWidth(), area.top(), metaWidth(), area.height()));
            return;
        }
        const int top = m_style.narrowPaddingY;
        // The icon is centred on the title line, not on the whole row: a 16 px icon beside a 20 px
        // title starts 2 px below the top padding.
        m_icon.paint(&painter, QRect(area.left(), top + (title.height() - m_style.iconSize) / 2, m_style.iconSize,
                                     m_style.iconSize));
        const int textWidth = narrowTextWidth();
        painter.setFont(m_style.title);
        painter.setPen(m_style.titleColor);
        painter.drawText(QRect(textLeft, top, textWidth, title.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         title.elidedText(text(), Qt::ElideMiddle, textWidth));
        paintMeta(painter, QRect(textLeft, top + title.height() + m_style.narrowLineGap, textWidth, metaHeight()));
    }

private:
    //! The status as painted at the row's width.
    QString shownStatus() const
    {
        // wideWidth() has already reserved room for the full status, so nothing is cut here.
        if (fitsOnOneLine(width()))
            return m_status;
        return QFontMetrics(m_style.status).elidedText(m_status, Qt::ElideRight, statusRoom());
    }

    //! The width of the path and the meta when they take two lines.
    int narrowTextWidth() const
    {
        return std::max(0, width() - 2 * m_style.paddingX - m_style.iconSize - m_style.spacing);
    }
    //! The width the status has on the second line, after the version.
    int statusRoom() const
    {
        if (m_version.isEmpty())
            return narrowTextWidth();
        // Subtracts what paintMeta() puts before the status: the version, its spare pixel and one
        // gap. The two must change together, or the status would be cut for a room other than the
        // one it is painted in.
        return narrowTextWidth() - QFontMetrics(m_style.version).horizontalAdvance(m_version) - 1 - m_style.spacing;
    }
    bool isCut() const
    {
        if (fitsOnOneLine(width()))
            return false;
        return QFontMetrics(m_style.title).horizontalAdvance(text()) > narrowTextWidth() || shownStatus() != m_status;
    }
    int metaWidth() const
    {
        // Each text gets one pixel beyond its advance as slack against clipping its last glyph.
        const int status = QFontMetrics(m_style.status).horizontalAdvance(m_status) + 1;
        if (m_version.isEmpty())
            return status;
        return QFontMetrics(m_style.version).horizontalAdvance(m_version) + 1 + m_style.spacing + status;
    }
    int metaHeight() const
    {
        return std::max(QFontMetrics(m_style.version).height(), QFontMetrics(m_style.status).height());
    }
    int wideWidth() const
    {
        // The least width for one line. Padding 10, icon 16, path 120, spacing 6, minimum gap 20
        // and a meta of 90 give 20 + 16 + 121 + 18 + 20 + 90 = 285, so a row of 284 px takes two
        // lines.
        return 2 * m_style.paddingX + m_style.iconSize + QFontMetrics(m_style.title).horizontalAdvance(text()) + 1
            + 3 * m_style.spacing + m_style.minGap + metaWidth();
    }
    bool fitsOnOneLine(int width) const { return wideWidth() <= width; }
    int narrowHeight() const
    {
        // Has to add up the same pieces as the two-line branch of paintEvent(), plus the bottom
        // padding.
        return 2 * m_style.narrowPaddingY + QFontMetrics(m_style.title).height() + m_style.narrowLineGap + metaHeight();
    }
    void paintMeta(QPainter &painter, QRect area) const
    {
        if (!m_version.isEmpty()) {
            painter.setFont(m_style.version);
            painter.setPen(m_style.versionColor);
            const int width = QFontMetrics(m_style.version).horizontalAdvance(m_version) + 1;
            painter.drawText(QRect(area.left(), area.top(), width, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
                             m_version);
            // The area is a copy, so moving its left edge leaves the caller's rectangle alone; the
            // status gets what remains.
            area.setLeft(area.left() + width + m_style.spacing);
        }
        painter.setFont(m_style.status);
        painter.setPen(m_style.statusColor);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, shownStatus());
    }

    const DraftsCardStyle &m_style;
    QIcon m_icon;
    QString m_version;
    QString m_status;
};

} // namespace

DraftsCard::DraftsCard(const DraftsCardStyle &style, const ProjectModel &model, const QHash<QString, Person> &people,
                       const QList<ChatCard::DraftRef> &drafts, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(style.padding, style.padding, style.padding, style.padding);
    column->setSpacing(0);
    for (const ChatCard::DraftRef &draft : drafts) {
        // A file missing from the model leaves the optional empty: the status is then worked out
        // without a file or a latest version, the icon gets a null file and the row is disabled.
        // The row still appears, since its path comes from the draft.
        const auto found = model.files().constFind(draft.fileId);
        const std::optional<FileRow> file =
            found == model.files().cend() ? std::nullopt : std::optional<FileRow>(*found);
        const QString status = DraftStatus::text(draft, file, file ? model.latest(file->id) : std::nullopt,
                                                 model.project(), people);
        // Without a v the version stays empty, and the row then leaves no gap for it.
        const QString version = draft.v ? tr("v%1 draft").arg(*draft.v) : QString();
        auto *row = new DraftRow(style, FileIcon::symbol(file ? &*file : nullptr),
                                 file && file->kind == QLatin1String("markdown"), draft.path, version, status, this);
        row->setEnabled(file.has_value());
        // Copied for the lambda: draft refers into the caller's list, which may be gone by the
        // time of a click.
        const QString fileId = draft.fileId;
        connect(row, &QAbstractButton::clicked, this, [this, fileId] { Q_EMIT opened(fileId); });
        column->addWidget(row);
    }
}

// Qt paints a parent before its children, so the frame lies under the rows.
void DraftsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RoundedFrame::paint(painter, QRectF(rect()), {{}, m_style.border, m_style.radius});
}
