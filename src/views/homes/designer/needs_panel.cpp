/*
 * Turns the project's "designNeeds" fact into a ruled list of rows and keeps the number of
 * unfinished ones in the panel's hint. NeedsPanel::refresh() reads the store, leaves out the
 * sample need while it shouldn't show, and packs each remaining need with its files into a
 * comparable value. A NeedRow works out its texts, colour and click target once, in its
 * constructor, and has no setters, so changed data needs a new row.
 */
#include "views/homes/designer/needs_panel.h"

#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/trailing_or_below.h"
#include "views/theme/symbol_weight.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QPainter>

namespace Homes::Designer {

using Color::Token;

namespace {

const QLatin1StringView sampleStory("vd41");

//! The state's mark: a check mark when designed, else a dot, in the state's colour.
class StateMark : public QWidget
{
public:
    StateMark(Theme &theme, bool done, Token tone) : m_theme(theme), m_done(done), m_tone(tone)
    {
        setFixedSize(11, 11);
        // The colour is looked up on each paint, so a new appearance needs nothing more than a
        // repaint.
        connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = m_theme.styles().colors[m_tone];
        if (m_done) {
            Icon::symbol(QStringLiteral("checkmark"), color, 11, Icon::Weight::semibold).paint(&painter, rect());
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        // Centred in the 11-point square: 2.5 before, 6 of dot, 2.5 after.
        painter.drawEllipse(QRectF(2.5, 2.5, 6, 6));
    }

private:
    Theme &m_theme;
    bool m_done;
    Token m_tone;
};

} // namespace

NeedRow::NeedRow(const Context &context, const DesignNeed &need, QWidget *parent)
    : PaintedButton(parent)
{
    Theme &theme = context.theme;
    const ProjectModel &model = context.model;
    const bool sample = Homes::hasChangeRequest(model);
    const auto story = model.files().constFind(need.storyId);
    const bool exists = story != model.files().cend();
    // Story metadata counts only for a markdown file. A file that exists without it still gives a
    // place line, "Sprint ?", and the key then comes from the fallbacks below.
    std::optional<StoryMeta> meta;
    if (exists && story->kind == QLatin1String("markdown"))
        meta = story->story;
    // cend() stands both for a need without a frame and for a frame id that has no file; either
    // way the place line goes without a frame name.
    const auto frame = need.frame ? model.files().constFind(*need.frame) : model.files().cend();

    // The story's own key wins. Without one, a project with the change request gives the fixed key
    // ahead of the one stored in the need; an absent stored key leaves the text empty.
    QString key = meta ? meta->key : sample ? QStringLiteral("VD-41") : need.key.value_or(QString());
    QString place;
    if (exists)
        place = meta ? tr("Sprint %1").arg(meta->sprint) : tr("Sprint ?");
    else
        place = sample ? tr("Arrives with CR-14") : tr("No story yet");
    if (frame != model.files().cend())
        place += QStringLiteral(" \u00b7 ") + frame->name;
    if (need.frame)
        m_target = *need.frame;
    else if (exists)
        m_target = need.storyId;
    else if (sample)
        m_target = QString(Homes::changeRequestId);

    // Any state but "review" and "done" keeps these defaults, so an unknown value reads as work
    // still to do, just as refresh() counts it.
    QString label = tr("Needs design");
    Token tone = Token::stAmber;
    if (need.state == QLatin1String("review")) {
        label = tr("In review");
        tone = Token::stBlue;
    } else if (need.state == QLatin1String("done")) {
        label = tr("Designed");
        tone = Token::stGreen;
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 10, 0, 10);
    row->setSpacing(12);
    m_key = new Text(theme, theme.area<HomeStyles>().key, Token::muted, key);
    // A fixed width makes the need texts of all rows start at the same place, 48 + 12 = 60 from
    // the left, however long the key is.
    m_key->setFixedWidth(48);
    m_key->setContentsMargins(0, 1, 0, 0);
    row->addWidget(m_key, 0, Qt::AlignTop);

    auto *trailing = new QWidget;
    auto *arrange = new TrailingOrBelow(12, 180, Qt::AlignTop, 4, 0, trailing);
    auto *main = new QWidget;
    auto *texts = new QVBoxLayout(main);
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *needText = new Text(theme, theme.area<HomeStyles>().itemText, Token::ink, need.need);
    needText->setWrapping(2);
    texts->addWidget(needText);
    m_place = new Text(theme, theme.area<HomeStyles>().meta, Token::muted, place);
    m_place->setWrapping();
    texts->addWidget(m_place);
    arrange->addWidget(main);
    auto *state = new QWidget;
    auto *stateLine = new QHBoxLayout(state);
    stateLine->setContentsMargins(0, 1, 0, 0);
    stateLine->setSpacing(6);
    stateLine->addWidget(new StateMark(theme, need.state == QLatin1String("done"), tone), 0, Qt::AlignVCenter);
    m_state = new Text(theme, theme.area<HomeStyles>().meta, tone, label);
    // Keeps the layout from squeezing the label below its full text. Measuring once is enough
    // because the label doesn't change after construction.
    m_state->setMinimumWidth(m_state->sizeHint().width());
    stateLine->addWidget(m_state, 0, Qt::AlignVCenter);
    state->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    arrange->addWidget(state);
    row->addWidget(trailing, 1);

    // A button asks for no less than its whole width: the row wraps its texts instead.
    QSizePolicy policy = sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Preferred);
    setSizePolicy(policy);
    // The visible words sit in child widgets and the button has no text of its own, so assistive
    // tools need the name set here.
    setAccessibleName(key + QLatin1Char(' ') + need.need);
    if (m_target)
        setCursor(Qt::PointingHandCursor);
    // The handler keeps its own copy of nav, so it doesn't depend on the caller's context. Without
    // a target the click does nothing, and the cursor above stays an arrow.
    const HomeNav nav = context.nav;
    connect(this, &QAbstractButton::clicked, this, [this, nav] {
        if (m_target)
            nav.open(*m_target);
    });
}

QString NeedRow::key() const
{
    return m_key->text();
}

QString NeedRow::placeLine() const
{
    return m_place->text();
}

QString NeedRow::stateLabel() const
{
    return m_state->text();
}

// The child widgets draw the whole row, so the button itself paints nothing.
void NeedRow::paintEvent(QPaintEvent *)
{
}

NeedsPanel::NeedsPanel(const Context &context, QWidget *parent)
    : ListPanel(context, {ProjectChanges::Kind::Facts | ProjectChanges::Kind::Files}, tr("Stories needing design"),
                tr("%1 open").arg(0), parent)
{
    // Virtual calls made in the base constructor can't reach this override, so the first fill
    // happens here; it also replaces the "0 open" passed above.
    refresh();
}

void NeedsPanel::setCrState(const QString &crState)
{
    // The state decides just whether the sample need shows, so an unchanged value needs no new
    // pass over the list.
    if (crState == m_crState)
        return;
    m_crState = crState;
    refresh();
}

QList<NeedRow *> NeedsPanel::rows() const
{
    return listed<NeedRow>();
}

void NeedsPanel::refresh()
{
    const ProjectModel &model = m_context.model;
    // A missing fact counts as an empty list, which ends as no rows and "0 open".
    const QList<DesignNeed> needs = model.factList<DesignNeed>(QStringLiteral("designNeeds")).value_or(QList<DesignNeed>());
    const bool sampleShown = model.files().contains(sampleStory) || m_crState == QLatin1String("pending");
    // Copies the file's row, or gives nothing both for an absent id and for an id without a file.
    const auto fileOf = [&](const std::optional<QString> &id) {
        const auto found = id ? model.files().constFind(*id) : model.files().cend();
        return found == model.files().cend() ? std::nullopt : std::optional<FileRow>(*found);
    };
    const bool sample = Homes::hasChangeRequest(model);
    QList<Shown> shown;
    int open = 0;
    for (const DesignNeed &need : needs) {
        // Skipped before counting, so a sample need that is held back doesn't raise the open
        // number either.
        if (need.storyId == sampleStory && !sampleShown)
            continue;
        shown.append({need, fileOf(need.storyId), fileOf(need.frame), sample});
        // A need in review is still open: one "review", one "done" and one other state give "2
        // open".
        if (need.state != QLatin1String("done"))
            ++open;
    }
    // Only the need goes to the row, which looks up the files again itself. The other fields make
    // two Shown values differ when a story, a frame or the sample flag changed though the need did
    // not.
    showRows<Shown>(
        shown, [](const Shown &row) { return row.need.storyId; },
        [this](const Shown &row) { return new NeedRow(m_context, row.need); }, {.ruled = true});
    panel()->setHint(tr("%1 open").arg(open));
}

} // namespace Homes::Designer
