/*
 * Draws a story as a clickable line with its key, title, a count of passed cases and the owner's
 * face. StoryLine keeps the row it shows and can be given another through setStory, which hands
 * the cases on to CaseCount. A click emits the id of the row held at that time, and the checked
 * state stands for the focus and sets the background. CaseCount turns the cases into a short text
 * and a colour, and paints it character by character so that digits share one width.
 */
#include "views/homes/qa/story_line.h"

#include "core/homes/qa_rules.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/frame/owner_face.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Homes::Qa {

using Color::Token;

CaseCount::CaseCount(Theme &theme, const QList<TestCase> &cases, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
{
    setFont(theme.area<HomeStyles>().caption);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCases(cases);
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void CaseCount::setCases(const QList<TestCase> &cases)
{
    const Homes::CaseTally tally = Homes::tally(cases);
    QString text = tr("no cases");
    Token tone = Token::muted;
    // A failure outranks the rest: 2 passed and 1 failed of 4 gives "2/4 pass" in red. With no
    // failure, 4 of 4 is green and 2 of 4 stays muted.
    if (tally.total > 0) {
        text = tr("%1/%2 pass").arg(tally.passed).arg(tally.total);
        if (tally.failed > 0)
            tone = Token::stRed;
        else if (tally.allPass())
            tone = Token::stGreen;
    }
    // An unchanged text and tone need neither a new layout nor a repaint, which matters as each
    // refresh comes through here.
    if (text == m_text && tone == m_tone)
        return;
    m_text = text;
    m_tone = tone;
    setAccessibleName(text);
    updateGeometry();
    update();
}

// Takes the widest of the ten digits, so that going from "1/9" to "2/9" does not shift the text in
// a proportional font.
int CaseCount::digitWidth() const
{
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit)
        widest = qMax(widest, fontMetrics().horizontalAdvance(QLatin1Char(digit)));
    return widest;
}

QSize CaseCount::sizeHint() const
{
    int width = 0;
    const int digit = digitWidth();
    // Must add up the same advances as paintEvent; if the two differed, the text would be cut off
    // or leave a gap.
    for (const QChar c : m_text)
        width += c.isDigit() ? digit : fontMetrics().horizontalAdvance(c);
    return {width, fontMetrics().height()};
}

void CaseCount::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_theme.styles().colors[m_tone]);
    const int digit = digitWidth();
    int x = 0;
    for (const QChar c : m_text) {
        const int advance = c.isDigit() ? digit : fontMetrics().horizontalAdvance(c);
        // Each character is centred in its own cell, so a narrow digit sits in the middle of the
        // common digit width.
        painter.drawText(QRect(x, 0, advance, height()), Qt::AlignCenter, QString(c));
        x += advance;
    }
}

StoryLine::StoryLine(const Context &context, const StoryRow &row, const QList<TestCase> &cases, bool selected,
                     QWidget *parent)
    : PaintedButton(parent)
    , m_context(context)
    , m_row(row)
    , m_key(new Text(context.theme, context.theme.area<HomeStyles>().key, Token::muted))
    , m_title(new Text(context.theme, context.theme.area<HomeStyles>().body, Token::ink))
    , m_count(new CaseCount(context.theme, cases))
    , m_face(new OwnerFace(context, row.meta.owner, 20))
{
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(8, 6, 8, 6);
    line->setSpacing(10);
    m_key->setFixedWidth(52);
    line->addWidget(m_key);
    line->addWidget(m_title, 1);
    line->addWidget(m_count);
    line->addWidget(m_face);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setStory(row, cases, selected);
    // Reads m_row at the time of the click, so a line that was given another row reports the
    // present one.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT picked(m_row.id); });
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&context.theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

void StoryLine::setStory(const StoryRow &row, const QList<TestCase> &cases, bool selected)
{
    // Compared before m_row is overwritten. In the constructor both rows are the same, and the
    // face already has its owner.
    if (row.meta.owner != m_row.meta.owner)
        m_face->setOwner(row.meta.owner);
    m_row = row;
    m_key->setText(row.meta.key);
    m_title->setText(row.title.isEmpty() ? row.name : row.title);
    m_count->setCases(cases);
    // Uses the label's text, so the fallback from an empty title to the name counts here too; the
    // title has to be set first.
    setAccessibleName(row.meta.key + QLatin1Char(' ') + m_title->text());
    if (selected != isChecked()) {
        setChecked(selected);
        update();
    }
}

void StoryLine::paintEvent(QPaintEvent *)
{
    // At rest nothing is painted and the panel behind shows through. When a line is both checked
    // and hovered, the checked colour wins.
    if (!isChecked() && !isHovered())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_context.theme.styles().colors[isChecked() ? Token::active : Token::hover]);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace Homes::Qa
