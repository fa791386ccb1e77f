/*
 * Lays out and paints the panel beside the sign-in form, fitting its content to the height it
 * gets. The constructor builds the widgets bare; applyStyle() then gives them fonts and colours,
 * and runs again on a palette change. It calls chooseVariant(), as resizeEvent() does, to hide the
 * footer or the steps where they don't fit. The background, grid and glow are painted beneath the
 * child widgets. The style is held by reference and must outlive the panel.
 */
#include "views/signin/brand_panel.h"

#include "views/controls/rule.h"
#include "views/signin/headline.h"
#include "views/signin/sign_in_styles.h"
#include "views/controls/label_p.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPainter>
#include <QRadialGradient>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

QString footerText()
{
    return BrandPanel::tr(
        "One source of truth for your team, your client and every agent. Works with Jira, Confluence, GitHub, "
        "GitLab, Azure DevOps, Figma, Linear, Notion and Sentry.");
}

//! Wrapping plain text with extra space between its lines.
class LeadingText : public QWidget
{
public:
    LeadingText(const QString &text, const QFont &font, const QColor &color, int leading)
        : m_text(text), m_font(font), m_color(color), m_leading(leading)
    {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        setAccessibleName(text);
    }

    void setLook(const QFont &font, const QColor &color)
    {
        m_font = font;
        m_color = color;
        // A new font can wrap differently, so the layout must ask for the height again.
        updateGeometry();
        update();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return qCeil(layOut(width).second); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return {0, heightForWidth(width())}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(m_color);
        auto [layout, height] = layOut(width());
        Q_UNUSED(height);
        layout->draw(&painter, QPointF());
    }

private:
    // Lays the text out afresh for one width and returns it with its full height, so
    // heightForWidth() and paintEvent() agree on the line breaks. Leading goes between lines only:
    // three lines of height 15 with a leading of 5 stand at 0, 20 and 40 and take 55.
    std::pair<std::unique_ptr<QTextLayout>, qreal> layOut(int width) const
    {
        auto layout = std::make_unique<QTextLayout>(m_text, m_font);
        QTextOption option;
        option.setWrapMode(QTextOption::WordWrap);
        layout->setTextOption(option);
        qreal y = 0;
        layout->beginLayout();
        for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
            // chooseVariant() can pass a negative width when the panel is narrower than its
            // padding.
            line.setLineWidth(qMax(width, 1));
            if (y > 0)
                y += m_leading;
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout->endLayout();
        return {std::move(layout), y};
    }

    QString m_text;
    QFont m_font;
    QColor m_color;
    int m_leading;
};

Rule *brandRule(QList<Rule *> &rules)
{
    auto *line = new Rule({});
    // Kept in the list so that applyStyle() can colour it; the line gets its parent from the
    // layout it is added to.
    rules.append(line);
    return line;
}

} // namespace

BrandPanel::BrandPanel(const BrandPanelStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_kicker(plainLabel(tr("IDEA TO RELEASE, IN ONE LOOP")))
    , m_headline(new Headline(style))
    , m_steps(buildSteps())
    , m_footer(new LeadingText(footerText(), style.footer, style.muted, style.footerLeading))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    m_footer->setMaximumWidth(m_style.maxTextWidth);

    auto *inner = new QVBoxLayout;
    inner->setSpacing(m_style.innerSpacing);
    inner->addWidget(m_headline);
    inner->addWidget(m_steps);
    inner->addWidget(m_footer);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(m_style.padding, m_style.padding, m_style.padding, m_style.padding);
    stack->setSpacing(0);
    stack->addWidget(m_kicker);
    stack->addSpacing(m_style.spacing);
    // The stretch takes the spare height, which holds the kicker at the top and the rest at the
    // bottom, with at least twice the spacing between them.
    stack->addStretch(1);
    stack->addSpacing(m_style.spacing);
    stack->addLayout(inner);
    applyStyle();
}

QList<std::pair<QString, QString>> BrandPanel::steps()
{
    return {
        {tr("Plan"),
         tr("Brief, PRD, UX, prototypes and architecture, drafted for the person who signs them")},
        {tr("Build"),
         tr("Vantoly builds the story, or your own AI tools do. Every push moves it on")},
        {tr("Verify"), tr("Code checked against what was agreed. QA decides")},
        {tr("Release"), tr("Sprints, velocity and a forecast that moves when scope does")},
    };
}

// A step of 0 or less gives an empty list, where the loop would otherwise never end. A length of
// 100 with a step of 48 gives 0, 48 and 96.
QList<int> BrandPanel::gridLines(int length, int step)
{
    QList<int> lines;
    for (int at = 0; step > 0 && at <= length; at += step)
        lines.append(at);
    return lines;
}

// Runs in the constructor's initialiser list, once m_style and the label lists exist. The rows are
// framed by one rule more than there are steps, and the labels are filed by column, so an index
// means the same row in all three lists.
QWidget *BrandPanel::buildSteps()
{
    auto *list = new QWidget;
    list->setMaximumWidth(m_style.maxTextWidth);
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->addWidget(brandRule(m_rules));
    const auto all = steps();
    for (qsizetype i = 0; i < all.size(); ++i) {
        auto *number = plainLabel(QStringLiteral("0%1").arg(i + 1));
        auto *title = plainLabel(all.at(i).first);
        auto *text = plainLabel(all.at(i).second);
        number->setFixedWidth(m_style.numberWidth);
        title->setFixedWidth(m_style.titleWidth);
        text->setWordWrap(true);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, m_style.stepPaddingY, 0, m_style.stepPaddingY);
        row->setSpacing(m_style.stepSpacing);
        row->addWidget(number, 0, Qt::AlignTop);
        row->addWidget(title, 0, Qt::AlignTop);
        row->addWidget(text, 1, Qt::AlignTop);
        rows->addLayout(row);
        rows->addWidget(brandRule(m_rules));
        m_numbers.append(number);
        m_titles.append(title);
        m_texts.append(text);
    }
    return list;
}

void BrandPanel::applyStyle()
{
    dressLabel(m_kicker, m_style.kicker, m_style.muted);
    // The constructor makes m_footer a LeadingText, so the cast holds; the header cannot name that
    // local type.
    static_cast<LeadingText *>(m_footer)->setLook(m_style.footer, m_style.muted);
    // The three texts of a row share their first baseline.
    const int ascent = std::max({QFontMetrics(m_style.number).ascent(), QFontMetrics(m_style.stepTitle).ascent(),
                             QFontMetrics(m_style.stepText).ascent()});
    const auto dress = [ascent](QLabel *label, const QFont &font, const QColor &color) {
        dressLabel(label, font, color);
        // The shorter ascents are pushed down by the difference: ascents of 11, 15 and 14 get top
        // margins of 4, 0 and 1.
        label->setContentsMargins(0, ascent - QFontMetrics(font).ascent(), 0, 0);
    };
    for (qsizetype i = 0; i < m_numbers.size(); ++i) {
        dress(m_numbers.at(i), m_style.number, m_style.muted);
        dress(m_titles.at(i), m_style.stepTitle, m_style.ink);
        dress(m_texts.at(i), m_style.stepText, m_style.text2);
    }
    for (Rule *line : std::as_const(m_rules))
        line->setColor(m_style.rule);
    chooseVariant();
    update();
}

// Adds up the heights and takes the fullest variant that fits, an exact fit included. If the fixed
// part takes 350, the steps 300 and the footer 100, a height of 750 shows all, 749 drops the
// footer and 649 leaves the kicker and headline. The sums must mirror the margins and spacing set
// in the constructor.
void BrandPanel::chooseVariant()
{
    const int textWidth = qMin(m_style.maxTextWidth, width() - 2 * m_style.padding);
    const int fixed = 2 * m_style.padding + m_kicker->sizeHint().height() + 2 * m_style.spacing
                      + m_headline->sizeHint().height();
    const int steps = m_style.innerSpacing + m_steps->layout()->totalHeightForWidth(textWidth);
    const int footer = m_style.innerSpacing + m_footer->heightForWidth(textWidth);

    if (fixed + steps + footer <= height())
        m_variant = Variant::stepsAndFooter;
    else if (fixed + steps <= height())
        m_variant = Variant::steps;
    else
        m_variant = Variant::headline;
    m_steps->setVisible(m_variant != Variant::headline);
    m_footer->setVisible(m_variant == Variant::stepsAndFooter);
}

void BrandPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Width counts as well as height, since narrower texts wrap onto more lines.
    chooseVariant();
}

void BrandPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void BrandPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_style.fill);

    // Each 1-pixel line covers the pixel after its position; one on the far edge
    // covers the last pixel.
    const auto pixel = [](int at, int length) { return qMin(at, length - 1) + 0.5; };
    painter.setPen(QPen(m_style.grid, 1));
    for (const int x : gridLines(width(), m_style.gridStep))
        painter.drawLine(QPointF(pixel(x, width()), 0), QPointF(pixel(x, width()), height()));
    for (const int y : gridLines(height(), m_style.gridStep))
        painter.drawLine(QPointF(0, pixel(y, height())), QPointF(width(), pixel(y, height())));

    // The gradient's radius is half of glowSize. Past it the last colour carries on, which the
    // style makes clear, so filling the whole panel leaves the rest as it was.
    const QPointF centre(width() - m_style.glowInset, m_style.glowInset);
    QRadialGradient glow(centre, m_style.glowSize / 2.0);
    glow.setColorAt(0, m_style.glowCentre);
    glow.setColorAt(0.5, m_style.glowMiddle);
    glow.setColorAt(1, m_style.glowEdge);
    painter.fillRect(rect(), glow);
}
