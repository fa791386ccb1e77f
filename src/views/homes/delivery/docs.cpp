/*
 * Shows the project's living documents as tiles, either in a plain panel or inside a card that
 * folds. Docs::build() picks the form by m_fold and gives the card its tiles only while it is open
 * or still partly unfolded. toggle() flips m_open and runs m_motion, whose steps write m_unfolded
 * and let unfold() apply it to the card already there. An opening therefore rebuilds before the
 * motion and a folding after it. The tiles and the card's summary judge a document by the same
 * docState() and isWaiting().
 */
#include "views/homes/delivery/docs.h"

#include "core/account/account.h"
#include "core/homes/delivery_documents.h"
#include "core/homes/documents.h"
#include "core/project/project_model.h"
#include "views/controls/dot.h"
#include "views/controls/painted_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/delivery/board_summary.h"
#include "views/homes/delivery/delivery_card.h"
#include "views/homes/delivery/delivery_controls.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/responsive_grid.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace Homes::Delivery {

using Color::Token;

namespace {

// Keeps the order of livingDocs(). Both forms of the block use this list, so tiles, count and the
// empty case agree on what belongs to the chain.
QList<FileRow> chainDocs(const ProjectModel &model)
{
    QList<FileRow> docs;
    for (const FileRow &file : livingDocs(model)) {
        // A document without a role compares unequal to "research" and stays in the list.
        if (file.docRole != QLatin1String("research"))
            docs.append(file);
    }
    return docs;
}

// The two states that show a draft waiting on an approver. Shared by the tile's tint and the
// header's count.
bool isWaiting(DocState state)
{
    return state == DocState::draft || state == DocState::revising;
}

//! A tile's face: tinted amber while its document waits for approval, the hover colour
//! under the pointer.
class TileFace : public QWidget
{
public:
    TileFace(Theme &theme, bool waiting) : m_theme(theme), m_waiting(waiting) {}
    // Told from outside: tile() forwards the hover of the button around this face.
    void setHover(bool hover)
    {
        m_hover = hover;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        // Hover wins over the amber fill, but the border below stays amber, so a waiting tile can
        // still be told apart under the pointer.
        const QColor fill = m_hover ? colors[Token::hover] : m_waiting ? Color::faded(colors[Token::stAmber], 0.05) : Qt::transparent;
        painter.setBrush(fill);
        painter.setPen(QPen(m_waiting ? Color::faded(colors[Token::stAmber], 0.4) : colors[Token::line], 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    Theme &m_theme;
    bool m_waiting;
    bool m_hover = false;
};

//! The folded card's header: "Docs", the summary and a chevron that turns a half turn
//! as the card opens.
class FoldHeader : public PaintedButton
{
public:
    FoldHeader(Theme &theme, const QString &summary, Token tone, bool open) : m_theme(theme)
    {
        auto *row = new QHBoxLayout(this);
        // The right margin leaves room for the chevron that paintEvent() draws: 16 to the edge, 11
        // for the icon and 8 between it and the texts.
        row->setContentsMargins(16, 0, 16 + 11 + 8, 0);
        row->setSpacing(8);
        row->addWidget(new Text(theme, theme.area<HomeStyles>().panelTitle, Token::ink, Docs::tr("Docs")));
        auto *text = new Text(theme, theme.area<HomeStyles>().meta, tone, summary);
        text->setObjectName(QStringLiteral("summary"));
        row->addWidget(text);
        row->addStretch(1);
        setMinimumHeight(44);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Checked stands for open. A click flips it before clicked() is sent; toggle() clears it
        // itself when folding, so a call from code ends in the same state.
        setCheckable(true);
        setChecked(open);
        // The words sit in child labels and the button has no text of its own, so its name is put
        // together here.
        setAccessibleName(Docs::tr("Docs") + QStringLiteral(" \u00b7 ") + summary);
    }
    QSize sizeHint() const override { return {layout()->sizeHint().width(), 44}; }
    //! 0 pointing down, 1 a half turn on, pointing up.
    void setTurn(qreal turn)
    {
        m_turn = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The chevron is a pixmap turned to in-between angles, which would look jagged without
        // smoothing.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPixmap chevron = Icon::symbol(QStringLiteral("chevron.down"), m_theme.styles().colors[Token::muted], 11).pixmap(11, 11);
        // Moves the origin to the chevron's centre so that it turns in place. At a width of 400
        // the centre is at 378.5 and the icon spans 373 to 384, 16 from the edge; a turn of 0.5 is
        // 90 degrees.
        painter.translate(width() - 16 - 5.5, height() / 2.0);
        painter.rotate(180 * m_turn);
        painter.drawPixmap(QPointF(-5.5, -5.5), chevron);
    }

private:
    Theme &m_theme;
    qreal m_turn = 0;
};

} // namespace

DocumentTiles::DocumentTiles(const Context &context, const QList<FileRow> &docs, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (docs.isEmpty()) {
        column->addWidget(new EmptyNote(context.theme, tr("No living docs yet. Add a brief to docs/ to start the chain.")));
        return;
    }
    auto *grid = new QWidget;
    auto *layout = new ResponsiveGrid(10, {{784, 3}, {496, 2}}, grid);
    for (const FileRow &doc : docs) {
        PaintedButton *face = tile(context, doc);
        fillCell(face);
        layout->addWidget(face);
    }
    column->addWidget(grid);
}

// Derives version text, status line and dot colour from the document's state first, then builds
// the face from them and wraps it in a button that opens the document.
PaintedButton *DocumentTiles::tile(const Context &context, const FileRow &doc)
{
    const ProjectModel &model = context.model;
    Theme &theme = context.theme;
    const DocState state = docState(model, doc.id);
    const QList<Version> versions = model.versions().value(doc.id);
    // Only the last version counts as the open draft; an earlier draft followed by another version
    // is ignored. With version 1 approved and version 2 a draft, a revising document reads "v1 →
    // v2".
    const std::optional<qint64> draft =
        !versions.isEmpty() && versions.last().status == QLatin1String("draft") ? std::optional(versions.last().v) : std::nullopt;
    const std::optional<Version> approved = current(model, doc.id);
    const qint64 currentV = approved ? approved->v : 1;
    const bool waiting = isWaiting(state);
    const QString approver = approverLabel(doc.docRole, model.project(), context.account.people());
    QString version;
    QString status;
    // Stays this neutral tone for an empty document, the one case below that sets no dot.
    Token dot = Token::lineStrong;
    switch (state) {
    case DocState::empty:
        version = QStringLiteral("\u2014");
        status = tr("Empty \u00b7 Vantoly can draft it");
        break;
    case DocState::draft:
        // Falls back to 1 when the last version is not a draft or there are no versions.
        version = QStringLiteral("v%1").arg(draft.value_or(1));
        status = tr("First draft \u00b7 waiting on %1").arg(approver);
        dot = Token::stAmber;
        break;
    case DocState::approved:
        version = QStringLiteral("v%1").arg(currentV);
        status = tr("Approved %1").arg(deliveryDay(approved ? approved->date : QString(), Days::iso(context.now())));
        dot = Token::stGreen;
        break;
    case DocState::revising:
        version = QStringLiteral("v%1 \u2192 v%2").arg(currentV).arg(draft.value_or(1));
        status = tr("Draft \u00b7 waiting on %1").arg(approver);
        dot = Token::stAmber;
        break;
    }

    auto *face = new TileFace(theme, waiting);
    auto *stack = new QVBoxLayout(face);
    stack->setContentsMargins(12, 10, 12, 10);
    stack->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted,
                            docLabel(doc.docRole.value_or(QString())).value_or(tr("Doc"))));
    top->addStretch(1);
    // The stretch can shrink to nothing in a narrow tile; this fixed gap cannot.
    top->addSpacing(4);
    auto *versionText = new Text(theme, theme.area<HomeStyles>().keyLarge, waiting ? Token::stAmber : Token::muted, version);
    versionText->setObjectName(QStringLiteral("version"));
    top->addWidget(versionText);
    stack->addLayout(top);
    stack->addWidget(new Text(theme, theme.area<HomeStyles>().itemTitle, Token::ink, doc.name));
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bottom->addWidget(inThemeColor(new Dot({}), theme, dot), 0, Qt::AlignVCenter);
    auto *statusText = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, status);
    statusText->setObjectName(QStringLiteral("status"));
    bottom->addWidget(statusText, 1);
    stack->addLayout(bottom);
    // Takes the spare height when the tile is taller than its texts, which keeps them at the top.
    stack->addStretch(1);

    auto *button = new RowButton(face);
    button->setObjectName(doc.id);
    connect(button, &PaintedButton::hoverChanged, face, [face](bool hover) { face->setHover(hover); });
    // Copies the navigation and the id: the click comes long after the list that doc refers to is
    // gone.
    connect(button, &QAbstractButton::clicked, button, [nav = context.nav, id = doc.id] { nav.open(id); });
    return button;
}

Docs::Docs(const Context &context, QWidget *parent)
    : Block(context, Follows::documents, parent)
    , m_motion(new QVariantAnimation(this))
{
    // The spring of a quick, barely bouncing opening, as an ease-out.
    m_motion->setDuration(250);
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    // Each step adjusts the card on show and builds nothing, which keeps the motion cheap.
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_unfolded = value.toReal();
        unfold(content());
    });
    // Sent when the motion reaches its end, not when toggle() stops it halfway. By then m_unfolded
    // is 0 after a folding, so build() leaves the tiles out.
    connect(m_motion, &QVariantAnimation::finished, this, [this] {
        // Folded, the tiles go.
        if (!m_open)
            refresh();
    });
    refresh();
}

void Docs::setFold(bool fold)
{
    // The home passes the value on each recompute; without this test the block would be rebuilt
    // every time.
    if (fold == m_fold)
        return;
    m_fold = fold;
    refresh();
}

void Docs::toggle()
{
    m_open = !m_open;
    // A qreal like m_unfolded, since the animation interpolates only between two values of the
    // same type.
    const qreal target = m_open ? 1 : 0;
    m_motion->stop();
    // Nobody would see the motion, so a hidden block jumps to its end state and rebuilds.
    if (!isVisible()) {
        m_unfolded = target;
        refresh();
        return;
    }
    // Opening, the tiles are made first, held at the height the card shows now; folding,
    // they stay until the motion ends, and the header says it is closed at once.
    if (m_open)
        refresh();
    else if (auto *header = content() ? content()->findChild<FoldHeader *>() : nullptr)
        header->setChecked(false);
    // Starts where the card stands, not at 0 or 1. Toggled again when folded down to 0.4, it opens
    // from 0.4 to 1 without a jump.
    m_motion->setStartValue(m_unfolded);
    m_motion->setEndValue(target);
    m_motion->start();
}

bool Docs::isMoving() const
{
    return m_motion->state() == QAbstractAnimation::Running;
}

void Docs::unfold(QWidget *card) const
{
    // There is no card when build() returned null.
    if (!card)
        return;
    if (auto *header = card->findChild<FoldHeader *>())
        header->setTurn(m_unfolded);
    QWidget *body = card->findChild<QWidget *>(QStringLiteral("docsBody"));
    if (!body)
        return;
    // Fully open, the limit is lifted, so the body can grow when a narrower window makes the tiles
    // need more height.
    if (m_unfolded >= 1) {
        body->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // Measured at the block's width, because build() calls this before the new body has been laid
    // out. A body 240 high at 0.25 is held to 60.
    const int whole = body->hasHeightForWidth() ? body->heightForWidth(width()) : body->sizeHint().height();
    body->setMaximumHeight(qRound(m_unfolded * whole));
}

QWidget *Docs::build()
{
    Theme &theme = m_context.theme;
    const QList<FileRow> docs = chainDocs(m_context.model);
    if (!m_fold) {
        return new Panel(theme, tr("Artifacts"), tr("each one is built from the one before it"), nullptr,
                         new DocumentTiles(m_context, docs));
    }
    // The card vanishes without documents, while the panel above stays and shows the note on how
    // to start.
    if (docs.isEmpty())
        return nullptr;
    qsizetype waiting = 0;
    for (const FileRow &doc : docs)
        waiting += isWaiting(docState(m_context.model, doc.id)) ? 1 : 0;
    const QString summary = waiting < 1 ? tr("%1 docs, all approved").arg(docs.size())
        : waiting == 1                  ? tr("%1 draft waiting").arg(waiting)
                                        : tr("%1 drafts waiting").arg(waiting);

    auto *card = new Card(theme);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new FoldHeader(theme, summary, waiting < 1 ? Token::muted : Token::stAmber, m_open);
    connect(header, &QAbstractButton::clicked, this, &Docs::toggle);
    column->addWidget(header);
    // Also while it folds, shrinking back into the header.
    if (m_open || m_unfolded > 0) {
        auto *body = new QWidget;
        // The name by which unfold() finds the part to limit.
        body->setObjectName(QStringLiteral("docsBody"));
        auto *inner = new QVBoxLayout(body);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        inner->addWidget(inThemeColor(new Rule({}), theme, Token::line));
        auto *tiles = new QVBoxLayout;
        tiles->setContentsMargins(8, 8, 8, 8);
        tiles->setSpacing(0);
        auto *title = new QHBoxLayout;
        title->setContentsMargins(16, 12, 16, 6);
        title->setSpacing(8);
        title->addWidget(new Text(theme, theme.area<HomeStyles>().panelTitle, Token::ink, tr("Artifacts")));
        title->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, tr("each one is built from the one before it")));
        title->addStretch(1);
        tiles->addLayout(title);
        auto *artifacts = new DocumentTiles(m_context, docs);
        artifacts->setContentsMargins(16, 0, 16, 16);
        tiles->addWidget(artifacts);
        inner->addLayout(tiles);
        column->addWidget(body);
    }
    // Sets the chevron and the height before the card is shown. At the start of an opening
    // m_unfolded is 0, so the new tiles don't flash up at full height.
    unfold(card);
    return card;
}

} // namespace Homes::Delivery
