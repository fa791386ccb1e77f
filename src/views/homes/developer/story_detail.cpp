/*
 * Shows one story as a card that is rebuilt only when something it displays has changed.
 * shapeNow() gathers the displayed values from the row, the model and the account into a Shape;
 * rebuild() compares it with the last one and, if they differ, replaces the whole body with new
 * widgets from header(), criteriaList(), context(), qa(), footer() and tip(), which read m_shape.
 * Two things stay outside the Shape and survive a rebuild: the split between the lower blocks,
 * held in m_from, and the sentence of a failed move, held in m_failure. move() is a coroutine that
 * changes the story's status and has to allow for the card being rebuilt or deleted while it
 * waits.
 */
#include "views/homes/developer/story_detail.h"

#include "core/account/account.h"
#include "core/backend/error_text.h"
#include "core/edits/project_edits.h"
#include "core/edits/story_edits.h"
#include "core/homes/documents.h"
#include "core/homes/sample_content.h"
#include "core/planning/stories.h"
#include "core/planning/story_status.h"
#include "core/project/project_model.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/developer/developer_styles.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/layouts/proportional_columns.h"
#include "views/layouts/first_fit.h"
#include "views/stories/status_pill.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <cmath>

namespace Homes::Developer {

using Color::Token;

namespace {

//! A box painted behind its content: a fill or a dashed outline, rounded.
class Box : public QWidget
{
public:
    // How the box is painted: plain paints nothing and serves just as a container, draft is a
    // dashed outline, and the others are fills without an outline.
    enum class Look { plain, added, draft, note, tip };
    Box(Theme &theme, Look look) : m_theme(theme), m_look(look)
    {
        // The colours are looked up at each paint, so a repaint is enough to follow the
        // appearance. qOverload<> picks the update() without arguments out of its overloads.
        connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_look == Look::plain)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        // A pen 1 wide is centred on its path, so the outline is pulled in by half a pixel to
        // cover whole pixels and stay inside the widget: for a width of 100 the path runs from 0.5
        // to 99.5 and the pen covers 0 to 1 and 99 to 100. The fills below have no pen and use the
        // full rectangle.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_look == Look::draft) {
            QPen dashed(Color::faded(colors[Token::stAmber], 0.5), 1);
            // Counted in pen widths: with a pen of 1 that is three on, three off.
            dashed.setDashPattern({3, 3});
            painter.setPen(dashed);
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(box, 6, 6);
            return;
        }
        painter.setPen(Qt::NoPen);
        if (m_look == Look::added) {
            painter.setBrush(addedTint(colors.appearance()));
            painter.drawRoundedRect(QRectF(rect()), 6, 6);
        } else if (m_look == Look::note) {
            painter.setBrush(Color::faded(colors[Token::stRed], 0.07));
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        } else {
            painter.setBrush(colors[Token::brandSoft]);
            painter.drawRoundedRect(QRectF(rect()), 8, 8);
        }
    }

private:
    Theme &m_theme;
    Look m_look;
};

//! A symbol drawn at a size in a colour token.
class Symbol : public QWidget
{
public:
    Symbol(Theme &theme, const QString &name, Token token, int size) : m_theme(theme), m_name(name), m_token(token)
    {
        setFixedSize(size, size);
        connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Icon::symbol(m_name, m_theme.styles().colors[m_token], width()).paint(&painter, rect());
    }

private:
    Theme &m_theme;
    QString m_name;
    Token m_token;
};

Text *detailWrapping(Theme &theme, const QFont &font, Token token, const QString &text)
{
    auto *label = new Text(theme, font, token, text);
    label->setWrapping();
    return label;
}

//! A wrapping label of markup built from escaped texts.
QLabel *marked(const QFont &font, const QString &html)
{
    // The text is taken as markup, so a caller must escape whatever comes from a story, as span()
    // does.
    auto *label = new QLabel(html);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

QString span(const QColor &color, const QString &text, const QString &extra = {})
{
    // Escapes the text but puts extra into the style as it stands, so extra must be CSS, such as
    // "font-weight:500;". The three places are filled in one pass, so a "%1" inside a story's text
    // is left alone.
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>").arg(color.name(), extra, text.toHtmlEscaped());
}

//! Lays a marker (number, "+") and its text side by side, their first baselines level.
void markedLine(Box *box, QWidget *mark, const QFont &markFont, QWidget *text, const QFont &textFont)
{
    // Becomes the layout of the box. Callers set its outer margins afterwards through
    // box->layout(), which is null before this call.
    auto *line = new QHBoxLayout(box);
    line->setSpacing(8);
    auto *markColumn = new QVBoxLayout;
    markColumn->setSpacing(0);
    // How far the marker must come down for the baselines to meet: with ascents of 14 for the text
    // and 11 for the marker, the marker gets 3 on top. A marker font with the larger ascent would
    // give a negative value, which becomes 0 and leaves both at the top.
    const int drop = QFontMetrics(textFont).ascent() - QFontMetrics(markFont).ascent();
    markColumn->setContentsMargins(0, qMax(0, drop), 0, 0);
    // One width for all markers, so the texts of successive lines start at the same place whether
    // the marker is "1", "12" or "+".
    mark->setFixedWidth(16);
    markColumn->addWidget(mark);
    markColumn->addStretch(1);
    line->addLayout(markColumn);
    line->addWidget(text, 1);
}

} // namespace

StoryDetail::StoryDetail(const Context &context, const StoryRow &row, bool split, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_row(row)
    , m_from(split ? 0 : qInf())
    , m_outer(new QVBoxLayout(this))
{
    m_outer->setContentsMargins(0, 0, 0, 0);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The card holds wrapping texts, so its height depends on its width; layouts ask for that
    // height only if the policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(&context.theme, &Theme::appearanceChanged, this, [this] {
        // The markup carries colours of the appearance it was built in.
        m_shape = {};
        rebuild();
    });
    rebuild();
}

void StoryDetail::setRow(const StoryRow &row)
{
    // A failed move belongs to its story. An update of the same story keeps the sentence, another
    // story drops it.
    if (row.id != m_row.id)
        m_failure.reset();
    m_row = row;
    rebuild();
}

void StoryDetail::setSplit(bool split)
{
    m_from = split ? 0 : qInf();
    // Rearranges the present blocks without a rebuild. There are none while the story isn't shown;
    // m_from then waits for the next body.
    if (m_blocks)
        m_blocks->setFrom(m_from);
}

bool StoryDetail::isSplit() const
{
    return m_from == 0;
}

StoryDetail::Shape StoryDetail::shapeNow() const
{
    // Whatever the builders display of the story has to be a field of Shape: a value read
    // elsewhere could change without rebuild() noticing, and the card would go on showing the old
    // one.
    const ProjectModel &model = m_context.model;
    const QList<Version> versions = model.versions().value(m_row.id);
    Shape shape;
    const DevVersions shown = devVersions(versions);
    // Without a current version the default Shape goes back, with shown false, and rebuild() hides
    // the card.
    if (!shown.current)
        return shape;
    const StoryMeta &meta = m_row.meta;
    shape.shown = true;
    shape.key = meta.key;
    shape.status = meta.status;
    shape.keyLine = tr("\u00b7 %1 \u00b7 %2 points").arg(devPlace(meta), QString::number(meta.points));
    shape.title = m_row.title.isEmpty() ? m_row.name : m_row.title;
    shape.statement = devStatement(shown.current->content);
    shape.changed = devChanged(meta);
    // The note is left out while the story carries the change mark; Sections puts a banner over
    // the page for such a story.
    if (meta.note && !shape.changed)
        shape.note = meta.note;
    shape.criteria = Stories::criteria(shown.current->content);
    // Compares the criteria shown with those of the draft; without a draft the list stays empty.
    if (shown.draft)
        shape.added = devAdded(shape.criteria, Stories::criteria(shown.draft->content));

    for (const DevBuiltFrom &entry : devBuiltFrom(devBuiltFromOf(versions, shown))) {
        const auto file = model.files().constFind(entry.id);
        // An entry whose file the model doesn't hold gets no link, as there would be neither a
        // name to show nor a file to open.
        if (file != model.files().cend())
            shape.links.append({tr("Built from %1 v%2").arg(file->name, QString::number(entry.v)), entry.id});
    }
    const QStringList trace = devTrace(model.facts(), m_row.id);
    if (!trace.isEmpty()) {
        const std::optional<FileRow> prd = doc(model, QStringLiteral("prd"));
        // Each link is a title and the id to open. If the document isn't found, the fixed id
        // stands in, so the link is there either way; the architecture link below does the same
        // with "arch".
        shape.links.append({QStringLiteral("prd.md \u00b7 ") + trace.join(QStringLiteral(", ")),
                            prd ? prd->id : QStringLiteral("prd")});
    }
    const QString section = devArchSection(m_row.id);
    if (!section.isEmpty()) {
        const std::optional<FileRow> arch = doc(model, QStringLiteral("architecture"));
        shape.links.append({QStringLiteral("architecture.md \u00b7 ") + section, arch ? arch->id : QStringLiteral("arch")});
    }
    shape.qa = devQa(model.testCases(m_row.id));
    shape.step = devNext(meta.status);
    // Kept apart from the step: the status may have a next step that this account may not take,
    // and footer() offers the button only if both allow it.
    shape.mayMove = devMayMove(model, m_context.account.me(), meta);
    shape.tip = m_row.id == QLatin1String("vd32");
    return shape;
}

void StoryDetail::rebuild()
{
    const Shape shape = shapeNow();
    // With an equal shape the widgets stay, and the failure is the one thing to bring up to date,
    // since it isn't part of Shape. The test for m_body makes the first call build even when the
    // shape equals the default one.
    if (m_body && shape == m_shape) {
        m_failureText->setText(m_failure.value_or(QString()));
        m_failureText->setVisible(m_failure.has_value());
        return;
    }
    m_shape = shape;
    if (m_body) {
        // Hidden at once so that the old and new bodies don't show together, but deleted later, so
        // a handler of one of its buttons can still finish.
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = new QWidget;
    // Pointed into the old body. It stays null if the story isn't shown, which setSplit() checks
    // for.
    m_blocks = nullptr;
    // Made before the early return below, because move() and the short path above use it without a
    // check. The body is its parent from the start, so it is deleted with the body even if it
    // never joins the layout.
    m_failureText = new Text(m_context.theme, m_context.theme.area<HomeStyles>().failure, Token::stRed, {}, m_body);
    m_failureText->setWrapping();
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    m_outer->addWidget(m_body);
    setVisible(m_shape.shown);
    if (!m_shape.shown) {
        setAccessibleName({});
        return;
    }
    setAccessibleName(tr("%1 detail").arg(m_shape.key));
    column->addWidget(header());
    column->addWidget(criteriaList());

    auto *blocks = new QWidget;
    auto *blockColumn = new QVBoxLayout(blocks);
    blockColumn->setContentsMargins(0, 0, 0, 0);
    blockColumn->setSpacing(12);
    blockColumn->addWidget(inThemeColor(new Rule({}), m_context.theme, Token::line));
    auto *pair = new QWidget;
    // Starts from the current m_from, so a rebuild keeps the arrangement last set by setSplit().
    m_blocks = new ProportionalColumns({1, 1}, 12, m_from, false, pair);
    m_blocks->addWidget(context());
    m_blocks->addWidget(qa());
    blockColumn->addWidget(pair);
    column->addWidget(blocks);

    auto *bottom = new QWidget;
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(0, 0, 0, 0);
    bottomColumn->setSpacing(12);
    bottomColumn->addWidget(inThemeColor(new Rule({}), m_context.theme, Token::line));
    bottomColumn->addWidget(footer());
    column->addWidget(bottom);

    // Carries a failure over from the former body, which took its label with it.
    m_failureText->setText(m_failure.value_or(QString()));
    m_failureText->setVisible(m_failure.has_value());
    column->addWidget(m_failureText);
    if (m_shape.tip)
        column->addWidget(tip());
}

QWidget *StoryDetail::header()
{
    Theme &theme = m_context.theme;
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *keyLine = new QHBoxLayout;
    keyLine->setSpacing(8);
    keyLine->addWidget(new Text(theme, theme.area<HomeStyles>().keyLarge, Token::muted, m_shape.key));
    keyLine->addWidget(new Text(theme, theme.area<HomeStyles>().meta, Token::muted, m_shape.keyLine));
    keyLine->addStretch(1);
    // The stretch can shrink to nothing; this space still keeps the status pill clear of the line
    // before it.
    keyLine->addSpacing(8);
    keyLine->addWidget(new StatusPill(theme.styles().statusPill, m_shape.status));
    column->addLayout(keyLine);
    column->addWidget(detailWrapping(theme, theme.area<HomeStyles>().detailTitle, Token::ink, m_shape.title));
    if (!m_shape.statement.isEmpty())
        column->addWidget(detailWrapping(theme, theme.area<HomeStyles>().itemText, Token::text2, m_shape.statement));
    if (m_shape.note) {
        const Tokens &colors = theme.styles().colors;
        auto *box = new Box(theme, Box::Look::note);
        auto *line = new QVBoxLayout(box);
        line->setContentsMargins(12, 8, 12, 8);
        // span() escapes the note, so markup typed into it appears as text.
        line->addWidget(marked(theme.area<HomeStyles>().note, span(colors[Token::ink], tr("Note:"), QStringLiteral("font-weight:500;"))
                                                        + QLatin1Char(' ') + span(colors[Token::text2], *m_shape.note)));
        column->addWidget(box);
    }
    return block;
}

QWidget *StoryDetail::criteriaList()
{
    Theme &theme = m_context.theme;
    const Tokens &colors = theme.styles().colors;
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new Text(theme, theme.area<HomeStyles>().caption, Token::muted, tr("Acceptance criteria")));
    const QFont markFont = theme.area<HomeStyles>().key;
    const QFont textFont = theme.area<HomeStyles>().body;
    for (qsizetype i = 0; i < m_shape.criteria.size(); ++i) {
        // On a changed story the last criterion is taken as the one the change added: of four, the
        // box at i = 3, numbered 4, gets the tint.
        const bool added = m_shape.changed && i == m_shape.criteria.size() - 1;
        auto *box = new Box(theme, added ? Box::Look::added : Box::Look::plain);
        QString text = m_shape.criteria.at(i);
        // The label shows plain text, so the code marks are dropped: "Run `make`" reads "Run
        // make". The accessible name uses the same cleaned text.
        text.remove(u'`');
        markedLine(box, new Text(theme, markFont, Token::muted, QString::number(i + 1)), markFont,
                   detailWrapping(theme, textFont, Token::ink, text), textFont);
        // Plain boxes paint nothing and need no padding; the tinted one keeps its text away from
        // its rounded edge. This replaces the margins that markedLine() left at their default.
        box->layout()->setContentsMargins(added ? QMargins(8, 4, 8, 4) : QMargins());
        box->setAccessibleName(text);
        column->addWidget(box);
    }
    // Criteria of the draft come after the current ones and carry a "+" for a number, as they
    // aren't part of the current version yet.
    for (const QString &criterion : std::as_const(m_shape.added)) {
        auto *box = new Box(theme, Box::Look::draft);
        auto *text = marked(textFont, span(colors[Token::ink], criterion) + QLatin1Char(' ')
                                          + span(colors[Token::stAmber], tr("draft"), QStringLiteral("font-size:11.5px;")));
        markedLine(box, new Text(theme, markFont, Token::stAmber, QStringLiteral("+")), markFont, text, textFont);
        box->layout()->setContentsMargins(8, 4, 8, 4);
        box->setAccessibleName(criterion);
        box->setObjectName(QStringLiteral("draftCriterion"));
        column->addWidget(box);
    }
    // Said only if neither the current version nor the draft has a criterion; a draft with one is
    // enough to leave this out.
    if (m_shape.criteria.isEmpty() && m_shape.added.isEmpty())
        column->addWidget(detailWrapping(theme, textFont, Token::stRed,
                                   tr("No criteria yet. Ask %1 before you start.").arg(SampleTeam::analyst)));
    return block;
}

QWidget *StoryDetail::context()
{
    Theme &theme = m_context.theme;
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new Text(theme, theme.area<HomeStyles>().caption, Token::muted, tr("Context")));
    for (const auto &[title, target] : std::as_const(m_shape.links)) {
        auto *link = new LinkButton(theme.area<HomeStyles>().contextLink, title);
        link->setAccessibleName(title);
        // Copied for the handler, because target refers into m_shape, which the next rebuild()
        // replaces.
        const QString id = target;
        connect(link, &QAbstractButton::clicked, this, [this, id] { m_context.nav.open(id); });
        column->addWidget(link);
    }
    // Takes up the spare height, so the links stay at the top when the QA block beside them is
    // taller.
    column->addStretch(1);
    return block;
}

QWidget *StoryDetail::qa()
{
    Theme &theme = m_context.theme;
    auto *block = new QWidget;
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new Text(theme, theme.area<HomeStyles>().caption, Token::muted, tr("QA")));
    if (m_shape.qa.total > 0) {
        auto *line = new QHBoxLayout;
        line->setSpacing(8);
        line->addWidget(new OwnerFace(m_context, QString(SampleTeam::qaEngineer), 20), 0, Qt::AlignVCenter);
        // With 5 cases, 3 passed and 1 failed this gives "3 of 5 test cases pass, 1 failing"; the
        // remaining one shows up just in the total. The failing part is left out at 0.
        QString text = tr("%1 of %2 test cases pass").arg(m_shape.qa.passed).arg(m_shape.qa.total);
        if (m_shape.qa.failed > 0)
            text += tr(", %1 failing").arg(m_shape.qa.failed);
        auto *words = detailWrapping(theme, theme.area<HomeStyles>().body, Token::text2, text);
        words->setObjectName(QStringLiteral("qaSummary"));
        line->addWidget(words, 1, Qt::AlignVCenter);
        column->addLayout(line);
    } else {
        column->addWidget(new Text(theme, theme.area<HomeStyles>().body, Token::muted, tr("No test cases yet.")));
    }
    column->addStretch(1);
    return block;
}

QWidget *StoryDetail::footer()
{
    Theme &theme = m_context.theme;
    const QString id = m_row.id;
    const QString key = m_shape.key;
    auto *chat = new PushButton(theme.area<HomeStyles>().chat, tr("Chat about %1").arg(key));
    chat->setSymbol(QStringLiteral("message"));
    chat->setAccessibleName(chat->text());
    // Opens the story first and then starts the chat with its key in the words. Both values are
    // copies, so the handler doesn't depend on m_row or m_shape staying as they are.
    connect(chat, &QAbstractButton::clicked, this, [this, id, key] {
        m_context.nav.open(id);
        m_context.nav.chat(tr("Help me with %1: ").arg(key));
    });
    auto *open = new PushButton(theme.area<HomeStyles>().secondaryIcon, tr("Open file"));
    open->setAccessibleName(open->text());
    connect(open, &QAbstractButton::clicked, this, [this, id] { m_context.nav.open(id); });

    auto *trailing = new QWidget;
    auto *trailingLine = new QHBoxLayout(trailing);
    trailingLine->setContentsMargins(0, 0, 0, 0);
    trailingLine->setSpacing(8);
    if (m_shape.step && m_shape.mayMove) {
        auto *move = new PushButton(theme.area<HomeStyles>().secondaryIcon, m_shape.step->label);
        move->setTrailingSymbol(QStringLiteral("arrow.right"));
        move->setAccessibleName(move->text());
        move->setObjectName(QStringLiteral("move"));
        const QString status = m_shape.step->status;
        // The local button is also called move and hides the method, hence this->.
        connect(move, &QAbstractButton::clicked, this, [this, status] { this->move(status); });
        trailingLine->addWidget(move);
    }
    if (m_shape.status == QLatin1String("in_review")) {
        const QString line = tr("With %1 for QA \u00b7 %2").arg(SampleTeam::qaFirstName(), StoryStatus::labelFor(m_shape.status));
        auto *words = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, line);
        // Holds the words at their natural width, so a narrow row can't squeeze them.
        words->setMinimumWidth(words->sizeHint().width());
        trailingLine->addWidget(words);
    }
    trailing->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // With neither a button nor the review words the widget would be an empty item, so it is
    // hidden.
    trailing->setVisible(!trailingLine->isEmpty());

    auto *footer = new QWidget;
    // The same three widgets are placed in two arrangements, in order of preference: all in one
    // row, or the trailing part on a row of its own, at the right. Each arrangement takes its own
    // item from use(), so the buttons and their handlers exist once.
    auto *fit = new FirstFit(footer);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addItem(fit->use(chat));
    row->addItem(fit->use(open));
    row->addStretch(1);
    row->addSpacing(8);
    row->addItem(fit->use(trailing));
    fit->addArrangement(row);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addItem(fit->use(chat));
    buttons->addItem(fit->use(open));
    buttons->addStretch(1);
    rows->addLayout(buttons);
    QLayoutItem *under = fit->use(trailing);
    under->setAlignment(Qt::AlignRight);
    rows->addItem(under);
    fit->addArrangement(rows);
    return footer;
}

QWidget *StoryDetail::tip()
{
    Theme &theme = m_context.theme;
    auto *box = new Box(theme, Box::Look::tip);
    const QFont font = theme.area<HomeStyles>().note;
    const QFont symbolFont = theme.area<HomeStyles>().mark;
    auto *text = detailWrapping(theme, font, Token::text2,
                          tr("%1 flagged a risk on this one: test with 200-line carts before you send it to review.")
                              .arg(SampleTeam::techLead));
    // The symbol has no font of its own; symbolFont supplies the ascent by which markedLine()
    // levels it with the text.
    markedLine(box, new Symbol(theme, QStringLiteral("sparkles"), Token::brandText, 11), symbolFont, text, font);
    box->layout()->setContentsMargins(12, 8, 12, 8);
    box->setObjectName(QStringLiteral("riskTip"));
    return box;
}

// The status comes by value because a coroutine keeps its parameters across the wait, while a
// reference could outlive the click handler that owned the string.
QCoro::Task<> StoryDetail::move(QString status)
{
    // One move at a time: a second click while the first is still being saved does nothing.
    if (m_moving)
        co_return;
    // The card may be deleted during the wait. What the call needs is therefore copied or bound
    // before it, and the outcome goes into a local, not a member, until self has been checked.
    QPointer self(this);
    ProjectModel &model = m_context.model;
    const QString id = m_row.id;
    m_failure.reset();
    m_failureText->hide();
    m_moving = true;
    std::optional<QString> failure;
    try {
        co_await ProjectEdits::of(model).stories().setStatus(id, status, std::nullopt, m_context.account.people());
    } catch (const std::exception &error) {
        // Runs before the check of self, which is fine because tr() is static and failure lives in
        // the coroutine.
        failure = tr("Couldn't move it: ") + errorMessage(error);
    }
    if (!self)
        co_return;
    m_moving = false;
    // Success changes nothing here: the new status arrives from the model through setRow(), which
    // rebuilds the card.
    if (!failure)
        co_return;
    // Kept as well as shown, so that a later rebuild() can put it back. The label is read from the
    // member only now, since a rebuild during the wait will have replaced it.
    m_failure = failure;
    m_failureText->setText(*failure);
    m_failureText->show();
}

void StoryDetail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_context.theme.styles().colors;
    // The card's outline and ground lie behind the body, whose widgets paint over them. The
    // half-pixel inset keeps the outline on whole pixels, as in Box.
    painter.setPen(QPen(colors[Token::line], 1));
    painter.setBrush(colors[Token::panel]);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace Homes::Developer
