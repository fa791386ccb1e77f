/*
 * Shows an amber banner saying that a story changed during review, with one button that opens the
 * story and one that acknowledges the change. The icon, words and buttons are shared by a wide and
 * a narrow arrangement, and FirstFit chooses between them. acknowledge() saves in the background
 * and passes its outcome both to the report callback and to the failure line; since the banner may
 * be gone by then, the callback is served first and the line only if the banner still exists.
 */
#include "views/homes/developer/changed_banner.h"

#include "core/backend/error_text.h"
#include "core/edits/change_acknowledgements.h"
#include "core/edits/project_edits.h"
#include "core/homes/sample_content.h"
#include "core/project/project_model.h"
#include "views/controls/push_button.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/first_fit.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace Homes::Developer {

using Color::Token;

namespace {

//! The banner's wrapping words: 240 points wide when asked, the height they need at a width.
class Words : public QLabel
{
public:
    explicit Words(const QFont &font)
    {
        setWordWrap(true);
        setTextFormat(Qt::RichText);
        setFont(font);
        setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred, QSizePolicy::Label));
    }
    // Width and height belong together here: the height is what the wrapped text needs at exactly
    // 240. As the minimum, it also keeps a layout from making the words narrower than that.
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    QSize minimumSizeHint() const override { return {240, heightForWidth(240)}; }
};

//! The warning triangle, 14 points, amber.
class Warning : public QWidget
{
public:
    explicit Warning(Theme &theme) : m_theme(theme)
    {
        setFixedSize(14, 14);
        connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        Icon::symbol(QStringLiteral("exclamationmark.triangle"), m_theme.styles().colors[Token::stAmber], 14)
            .paint(&painter, rect());
    }

private:
    Theme &m_theme;
};

} // namespace

ChangedBanner::ChangedBanner(const Context &context, const StoryRow &row, Report report, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_row(row)
    , m_report(std::move(report))
    , m_words(new Words(context.theme.area<HomeStyles>().itemText))
    , m_failure(new Text(context.theme, context.theme.area<HomeStyles>().failure, Token::stRed))
{
    Theme &theme = context.theme;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    auto *icon = new Warning(theme);
    auto *buttons = new QWidget;
    auto *buttonLine = new QHBoxLayout(buttons);
    buttonLine->setContentsMargins(0, 0, 0, 0);
    buttonLine->setSpacing(16);
    auto *see = new PushButton(theme.area<HomeStyles>().secondaryIcon, tr("See the change"));
    see->setSymbol(QStringLiteral("arrow.left.arrow.right"));
    see->setAccessibleName(see->text());
    see->setObjectName(QStringLiteral("seeChange"));
    auto *acknowledge = new PushButton(theme.styles().limeSmall, tr("Acknowledge"));
    acknowledge->setObjectName(QStringLiteral("acknowledge"));
    acknowledge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonLine->addWidget(see, 0, Qt::AlignVCenter);
    buttonLine->addWidget(acknowledge, 0, Qt::AlignVCenter);
    buttons->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    auto *message = new QWidget;
    m_fit = new FirstFit(message);
    using Sizing = FirstFit::Sizing;
    // Both arrangements place the same three widgets, so each one gets its own layout items
    // through use() instead of adding the widgets directly.
    auto *wide = new QHBoxLayout;
    wide->setSpacing(16);
    wide->addItem(m_fit->use(icon));
    wide->itemAt(0)->setAlignment(Qt::AlignVCenter);
    wide->addItem(m_fit->use(m_words));
    // Index 1 is the words: they take the spare width, and the buttons end up at the right edge.
    wide->setStretch(1, 1);
    QLayoutItem *wideButtons = m_fit->use(buttons, Sizing::Whole);
    wideButtons->setAlignment(Qt::AlignVCenter);
    wide->addItem(wideButtons);
    m_fit->addArrangement(wide);
    auto *narrow = new QVBoxLayout;
    narrow->setSpacing(8);
    auto *top = new QHBoxLayout;
    top->setSpacing(16);
    QLayoutItem *narrowIcon = m_fit->use(icon);
    narrowIcon->setAlignment(Qt::AlignVCenter);
    top->addItem(narrowIcon);
    top->addItem(m_fit->use(m_words, Sizing::NoIdealWidth));
    top->setStretch(1, 1);
    narrow->addLayout(top);
    QLayoutItem *under = m_fit->use(buttons, Sizing::Whole);
    under->setAlignment(Qt::AlignLeft);
    narrow->addItem(under);
    m_fit->addArrangement(narrow);
    column->addWidget(message);

    m_failure->setWrapping();
    // A hidden widget takes no room in the column, so the banner grows only once there is a
    // failure to show.
    m_failure->hide();
    column->addWidget(m_failure);

    showWords();
    connect(see, &QAbstractButton::clicked, this, [this] { m_context.nav.open(m_row.id); });
    // this-> is needed, as the local button variable hides the method of the same name.
    connect(acknowledge, &QAbstractButton::clicked, this, [this] { this->acknowledge(); });
    // The text colours are written into the rich text, so a repaint alone would keep the old ones;
    // the words have to be built again. update() redraws the frame.
    connect(&theme, &Theme::appearanceChanged, this, [this] {
        showWords();
        update();
    });
}

void ChangedBanner::showWords()
{
    const Tokens &colors = m_context.theme.styles().colors;
    const QString lead = tr("%1 changed while in review.").arg(m_row.meta.key);
    const QString passage = tr("%1 added a criterion about customer tags. Acknowledge it so QA and %2 know you've seen it.")
                                .arg(Homes::changeRequestName, Homes::SampleTeam::productOwner);
    // All four values go in with one arg() call, so a "%1" inside a text isn't replaced in turn.
    // Escaping makes a "<" or "&" in the story's key show as typed instead of being read as
    // markup.
    m_words->setText(QStringLiteral("<span style=\"font-weight:600; color:%1\">%2</span> <span style=\"color:%3\">%4</span>")
                         .arg(colors[Token::ink].name(), lead.toHtmlEscaped(), colors[Token::text2].name(),
                              passage.toHtmlEscaped()));
    // The plain sentence without markup; words() reads it back from here.
    m_words->setAccessibleName(lead + QLatin1Char(' ') + passage);
}

void ChangedBanner::setRow(const StoryRow &row)
{
    // Compared before m_row is overwritten. The key is the only part of the row the words use, so
    // other changes need no new text.
    const bool newKey = row.meta.key != m_row.meta.key;
    m_row = row;
    if (newKey)
        showWords();
}

void ChangedBanner::setFailure(const std::optional<QString> &failure)
{
    m_failure->setText(failure.value_or(QString()));
    m_failure->setVisible(failure.has_value());
}

std::optional<QString> ChangedBanner::failure() const
{
    // Visibility, not the text, tells whether there is a failure, so a failure with an empty
    // message still counts as one.
    if (m_failure->isHidden())
        return std::nullopt;
    return m_failure->text();
}

QString ChangedBanner::words() const
{
    return m_words->accessibleName();
}

int ChangedBanner::arrangement() const
{
    // Asks with the layout's own width, which lacks the banner's side margins of 16 each: a banner
    // 600 wide asks with 568.
    return m_fit->choice(m_fit->geometry().width());
}

QCoro::Task<> ChangedBanner::acknowledge()
{
    // The banner can be destroyed while the save is awaited. The callback and the id are therefore
    // copied into the coroutine, and after the wait members are reached only through a check of
    // this pointer.
    QPointer self(this);
    ProjectModel &model = m_context.model;
    const Report report = m_report;
    const QString id = m_row.id;
    setFailure(std::nullopt);
    // Clears an earlier failure with the callback's owner as well, before the new attempt starts.
    report(id, std::nullopt);
    std::optional<QString> failure;
    try {
        co_await ProjectEdits::of(model).acknowledgements().acknowledge(id);
    } catch (const std::exception &error) {
        failure = tr("Couldn't save it: ") + errorMessage(error);
    }
    // On success neither the callback nor the banner is touched again here.
    if (!failure)
        co_return;
    // Reported even when the banner is gone, so the failure isn't lost with it. The pointer is
    // tested after this call, which also covers a callback that destroys the banner.
    report(id, failure);
    if (self)
        setFailure(failure);
}

void ChangedBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor amber = m_context.theme.styles().colors[Token::stAmber];
    painter.setPen(QPen(Color::faded(amber, 0.45), 1));
    painter.setBrush(Color::faded(amber, 0.07));
    // Half a point of inset keeps the one-point outline within the widget's edges.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

} // namespace Homes::Developer
