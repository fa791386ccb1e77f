/*
 * Shows one test case as a row: a painted status mark, the wrapped text, and at the end either two
 * verdict buttons or a status word. The constructor builds the mark and text once, while
 * buildTrailing replaces the end part whenever its kind or content must change. setCase is the way
 * in for new data: it compares old and new, updates the mark and text in place and rebuilds the
 * end part if needed. A click sends a verdict word to the callback and changes nothing in the row
 * itself; the new status comes back through setCase.
 */
#include "views/homes/qa/case_row.h"

#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/homes/qa/qa_buttons.h"
#include "views/layouts/trailing_or_below.h"
#include "views/theme/symbol_weight.h"
#include "views/theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace Homes::Qa {

using Color::Token;

namespace {

constexpr int markSize = 16;

//! The 16-point status mark: a filled green check, a filled red cross, else an empty ring.
class CaseMark : public QWidget
{
public:
    CaseMark(Theme &theme, const QString &status)
        : m_theme(theme)
        , m_status(status)
    {
        setFixedSize(markSize, markSize);
    }
    void setStatus(const QString &status)
    {
        m_status = status;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        const bool pass = m_status == QLatin1String("pass");
        // The match is exact, so "Pass", an empty status or another word draws the ring.
        if (!pass && m_status != QLatin1String("fail")) {
            painter.setPen(QPen(colors[Token::lineStrong], 1));
            // The 1-wide pen is centred on its path, so an inset of 0.5 keeps the stroke inside
            // the widget: the path runs from 0.5 to 15.5 and the ink from 0 to 16.
            painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
            return;
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[pass ? Token::stGreen : Token::stRed]);
        painter.drawEllipse(QRectF(rect()));
        const int symbol = 7;
        Icon::symbol(pass ? QStringLiteral("checkmark") : QStringLiteral("xmark"), Qt::white, symbol, Icon::Weight::black)
            .paint(&painter, QRect((width() - symbol) / 2, (height() - symbol) / 2, symbol, symbol));
    }

private:
    Theme &m_theme;
    QString m_status;
};

//! The Pass / Fail pair: 23 high in a rounded outline, a hairline between the halves.
class VerdictPair : public QWidget
{
public:
    explicit VerdictPair(Theme &theme)
        : m_theme(theme)
    {
        setFixedHeight(23);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const Tokens &colors = m_theme.styles().colors;
        // The halves are direct children and come in the order they were added, so the first one
        // is Pass. The hairline goes in the 1-wide gap after it: a half 40 wide at 0 has its
        // right() at 39, the line is drawn at 40 and Fail starts at 41.
        const QList<QWidget *> halves = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        if (!halves.isEmpty())
            painter.fillRect(QRect(halves.first()->geometry().right() + 1, 0, 1, height()), colors[Token::lineStrong]);
        painter.setPen(QPen(colors[Token::lineStrong], 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    void resizeEvent(QResizeEvent *) override
    {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        // The halves fill square rectangles with their tint; the mask cuts them to the rounded
        // outline. It depends on the size, so it is made again on each resize.
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }

private:
    Theme &m_theme;
};

} // namespace

CaseRow::CaseRow(Theme &theme, const TestCase &testCase, bool first, bool judge, Set set, QWidget *parent)
    : QWidget(parent)
    , m_theme(theme)
    , m_case(testCase)
    , m_first(first)
    , m_judge(judge)
    , m_set(std::move(set))
    , m_mark(new CaseMark(theme, testCase.status))
    , m_text(new Text(theme, theme.area<HomeStyles>().body, Token::text2, testCase.text))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    auto *arrange = new TrailingOrBelow(10, 200, Qt::AlignVCenter, 6, 26, this);
    arrange->setContentsMargins(12, 6, 12, 6);
    auto *main = new QWidget;
    main->setSizePolicy(policy);
    auto *line = new QHBoxLayout(main);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(10);
    line->addWidget(m_mark, 0, Qt::AlignVCenter);
    m_text->setWrapping();
    m_text->setMinimumHeight(20);
    line->addWidget(m_text, 1);
    // The text part goes in before the trailing part, and the layout must be in place by then, as
    // buildTrailing adds to layout().
    arrange->addWidget(main);
    buildTrailing();
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

// "in PROGRESS" becomes "In Progress". Two spaces in a row yield an empty word, which stays empty,
// so the spacing survives.
QString CaseRow::statusLabel(const QString &status)
{
    QStringList words = status.split(QLatin1Char(' '));
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

void CaseRow::setCase(const TestCase &testCase, bool judge)
{
    const bool trailingChanges = judge != m_judge || (judge ? testCase.status != m_case.status
                                                            : statusLabel(testCase.status) != statusLabel(m_case.status));
    m_case = testCase;
    m_judge = judge;
    // The mark is held as a plain QWidget because CaseMark is local to this file; the constructor
    // creates it as a CaseMark, so the cast holds.
    static_cast<CaseMark *>(m_mark)->setStatus(testCase.status);
    m_text->setText(testCase.text);
    // A rebuild names its new buttons itself. Buttons that stay need their names renewed here,
    // since the case text may have changed.
    if (trailingChanges)
        buildTrailing();
    else
        nameVerdicts();
    update();
}

void CaseRow::buildTrailing()
{
    // Deleting the trailing widget also deletes the buttons inside it and takes it out of the
    // layout, so the three pointers into it are cleared before one branch sets its own again. On
    // the first call it is null and the delete does nothing.
    delete m_trailing;
    m_pass = nullptr;
    m_fail = nullptr;
    m_word = nullptr;
    if (m_judge) {
        auto *pair = new VerdictPair(m_theme);
        auto *halves = new QHBoxLayout(pair);
        halves->setContentsMargins(0, 0, 0, 0);
        halves->setSpacing(1);
        m_pass = new VerdictButton(m_theme, tr("Pass"), m_case.status == QLatin1String("pass"), Token::stGreen);
        m_fail = new VerdictButton(m_theme, tr("Fail"), m_case.status == QLatin1String("fail"), Token::stRed);
        halves->addWidget(m_pass);
        halves->addWidget(m_fail);
        connect(m_pass, &QAbstractButton::clicked, this, [this] { m_set(QStringLiteral("pass")); });
        connect(m_fail, &QAbstractButton::clicked, this, [this] { m_set(QStringLiteral("fail")); });
        // The width is fixed by hand to both halves plus the gap for the hairline: 40 and 38 give
        // 40 + 1 + 38 = 79.
        pair->setFixedWidth(m_pass->sizeHint().width() + 1 + m_fail->sizeHint().width());
        m_trailing = pair;
        nameVerdicts();
    } else {
        m_word = new Text(m_theme, m_theme.area<HomeStyles>().caption, Token::muted, statusLabel(m_case.status));
        m_word->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        m_trailing = m_word;
    }
    layout()->addWidget(m_trailing);
}

void CaseRow::nameVerdicts()
{
    // The two buttons are made and cleared together, so checking one covers both.
    if (!m_pass)
        return;
    m_pass->setAccessibleName(tr("Pass: %1").arg(m_case.text));
    m_fail->setAccessibleName(tr("Fail: %1").arg(m_case.text));
}

void CaseRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Tokens &colors = m_theme.styles().colors;
    // The tint goes down first so that the hairline is drawn on top of it.
    if (m_case.status == QLatin1String("fail"))
        painter.fillRect(rect(), Color::faded(colors[Token::stRed], 0.06));
    if (!m_first)
        painter.fillRect(QRect(0, 0, width(), 1), colors[Token::line]);
}

} // namespace Homes::Qa
