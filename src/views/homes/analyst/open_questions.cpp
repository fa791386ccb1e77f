/*
 * Shows the project's questions in one list: open ones as QuestionRow widgets with an ask button,
 * answered ones below as rich-text labels. OpenQuestions::refresh() sorts the entries by status
 * and passes both groups to showRows, keyed by question id. A QuestionRow keeps its own copy of
 * the question and has no way to change it, so a changed question needs a new row. The ask button
 * acts through the context's navigation and leaves the list as it is.
 */
#include "views/homes/analyst/open_questions.h"

#include "core/project/project_model.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/homes/frame/home_context.h"
#include "views/homes/frame/home_panel.h"
#include "views/homes/frame/home_styles.h"
#include "views/homes/frame/home_text.h"
#include "views/layouts/first_fit.h"
#include "views/theme/icon.h"
#include "views/theme/theme.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextDocumentFragment>

namespace Homes::Analyst {

using Color::Token;

namespace {

//! "blocks VD-31" in red on a light red capsule.
class BlocksBadge : public QWidget
{
public:
    BlocksBadge(Theme &theme, const QString &text) : m_theme(theme), m_text(text)
    {
        setFont(theme.area<HomeStyles>().meta);
        // The 12 leaves 6 on each side of the text and the 2 leaves 1 above and below: words 60
        // wide and 14 high make a badge of 72 by 16. The size is set once, as the text doesn't
        // change.
        setFixedSize(fontMetrics().horizontalAdvance(m_text) + 12, fontMetrics().height() + 2);
        setAccessibleName(m_text);
        connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor red = m_theme.styles().colors[Token::stRed];
        painter.setPen(Qt::NoPen);
        painter.setBrush(Color::faded(red, 0.1));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
        painter.setPen(red);
        painter.drawText(rect(), Qt::AlignCenter, m_text);
    }

private:
    Theme &m_theme;
    QString m_text;
};

//! The blocked file's name cut to its first two "-" parts ("VD-31-discount-badge.story"
//! gives "VD-31").
QString shortName(const QString &name)
{
    // A name without "-" stays whole, so "prd.md" is returned as it is; one with a single "-" is
    // put back together unchanged, extension included.
    const QStringList parts = name.split(u'-');
    return parts.size() < 2 ? name : parts[0] + u'-' + parts[1];
}

} // namespace

AskButton::AskButton(Theme &theme, const QString &title, QWidget *parent) : PaintedButton(parent), m_theme(theme)
{
    setText(title);
    setAccessibleName(title);
    setFont(theme.area<HomeStyles>().meta);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &PaintedButton::hoverChanged, this, qOverload<>(&QWidget::update));
    connect(&theme, &Theme::appearanceChanged, this, qOverload<>(&QWidget::update));
}

QSize AskButton::sizeHint() const
{
    // Padding 6, symbol 12, gap 4, the text, padding 6: words 50 wide need 78. The first three add
    // up to the 22 at which paintEvent() starts the text, so the two have to change together.
    return {6 + 12 + 4 + fontMetrics().horizontalAdvance(text()) + 6, fontMetrics().height() + 4};
}

void AskButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Tokens &colors = m_theme.styles().colors;
    if (isHovered()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors[Token::hover]);
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    const QColor tone = colors[isHovered() ? Token::ink : Token::text2];
    // Centres the 12-high symbol: in a button 18 high it starts at 3.
    Icon::symbol(QStringLiteral("bubble.left"), tone, 12).paint(&painter, QRect(6, (height() - 12) / 2, 12, 12));
    painter.setPen(tone);
    painter.drawText(QRect(22, 0, width() - 22, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

QuestionRow::QuestionRow(const Context &context, const Question &question, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_question(question)
    , m_ask(new AskButton(context.theme, tr("Ask %1").arg(question.ask)))
{
    Theme &theme = context.theme;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 10);
    column->setSpacing(6);
    auto *text = new Text(theme, theme.area<HomeStyles>().itemText, Token::ink, question.text);
    text->setWrapping();
    column->addWidget(text);

    auto *from = new QWidget;
    auto *fromLine = new QHBoxLayout(from);
    fromLine->setContentsMargins(0, 0, 0, 0);
    fromLine->setSpacing(8);
    auto *who = new Text(theme, theme.area<HomeStyles>().meta, Token::muted,
                         tr("From %1 \u00b7 for %2").arg(question.from, question.ask));
    who->setWrapping();
    fromLine->addWidget(who);
    if (question.blocks) {
        const auto blocked = context.model.files().constFind(*question.blocks);
        // A question may name a file that isn't in the project; then there is no badge and
        // blocksText() stays empty.
        if (blocked != context.model.files().cend()) {
            m_blocks = tr("blocks %1").arg(shortName(blocked->name));
            fromLine->addWidget(new BlocksBadge(theme, m_blocks), 0, Qt::AlignVCenter);
        }
    }
    fromLine->addStretch(1);

    auto *meta = new QWidget;
    auto *fit = new FirstFit(meta);
    m_fit = fit;
    // Both arrangements use the same two widgets; the first added is 0 in arrangement(), the
    // second, with the button right-aligned underneath, is 1.
    auto *oneLine = new QHBoxLayout;
    oneLine->setSpacing(8);
    oneLine->addItem(fit->use(from, FirstFit::Sizing::Whole));
    oneLine->addStretch(1);
    oneLine->addItem(fit->use(m_ask));
    fit->addArrangement(oneLine);
    auto *twoLines = new QVBoxLayout;
    twoLines->setSpacing(4);
    twoLines->addItem(fit->use(from, FirstFit::Sizing::NoIdealWidth));
    QLayoutItem *trailing = fit->use(m_ask);
    trailing->setAlignment(Qt::AlignRight);
    twoLines->addItem(trailing);
    fit->addArrangement(twoLines);
    column->addWidget(meta);

    connect(m_ask, &QAbstractButton::clicked, this, &QuestionRow::ask);
}

QString QuestionRow::blocksText() const
{
    return m_blocks;
}

int QuestionRow::arrangement() const
{
    auto *fit = static_cast<FirstFit *>(m_fit);
    return fit->choice(fit->geometry().width());
}

void QuestionRow::ask()
{
    // A question without a file, or whose file isn't in the project, opens nothing, but the prompt
    // still goes to the chat.
    if (m_question.fileId && m_context.model.files().contains(*m_question.fileId))
        m_context.nav.open(*m_question.fileId);
    m_context.nav.chat(tr("Draft a short message to %1 asking: %2").arg(m_question.ask, m_question.text));
}

OpenQuestions::OpenQuestions(const Context &context, QWidget *parent)
    : ListPanel(context, {ProjectChanges::Kind::Facts | ProjectChanges::Kind::Files}, tr("Open questions"),
                tr("%1 open").arg(0), parent)
{
    // The answered entries carry their colours in the text.
    connect(&context.theme, &Theme::appearanceChanged, this, &OpenQuestions::schedule);
    // The first fill has to come from here: during ListPanel's own constructor a virtual call
    // would not reach this class's refresh().
    refresh();
}

QList<QuestionRow *> OpenQuestions::rows() const
{
    return listed<QuestionRow>();
}

QStringList OpenQuestions::answered() const
{
    QStringList texts;
    for (const QWidget *entry : m_answered) {
        // Finds the label by the object name refresh() gives it and turns its HTML back into plain
        // text, so the colours drop out and escaped characters read normally.
        if (const auto *label = entry->findChild<QLabel *>(QStringLiteral("answered")))
            texts.append(QTextDocumentFragment::fromHtml(label->text()).toPlainText());
    }
    return texts;
}

void OpenQuestions::refresh()
{
    Theme &theme = m_context.theme;
    // Without the fact the list is empty and the panel says "0 open".
    const QList<Question> questions = m_context.model.factList<Question>(QStringLiteral("questions")).value_or(QList<Question>());
    const ProjectModel::Files &files = m_context.model.files();
    QList<OpenQuestion> open;
    QList<std::pair<QString, QString>> answered; // id and text
    const Tokens &colors = theme.styles().colors;
    // An entry with any other status is left out of both groups. For answered ones the five values
    // go into one arg() call, which replaces the markers in a single pass; chained calls would
    // also replace a "%4" typed in a question.
    for (const Question &question : questions) {
        if (question.status == QLatin1String("open")) {
            // The blocked file's name is stored beside the question so that it takes part in the
            // comparison: after a rename the entry differs from the earlier one, though the
            // question itself is the same.
            const auto blocked = question.blocks ? files.constFind(*question.blocks) : files.cend();
            open.append({question, blocked == files.cend() ? std::nullopt : std::optional<QString>(blocked->name)});
        } else if (question.status == QLatin1String("answered")) {
            // Escaped texts in their colours: the answer in text2, the rest muted.
            answered.append({question.id,
                             QStringLiteral("<span style=\"color:%1\">%2</span> \u00b7 %3 <span style=\"color:%4\">%5</span>")
                                 .arg(colors[Token::stGreen].name(), tr("Answered").toHtmlEscaped(),
                                      question.text.toHtmlEscaped(), colors[Token::text2].name(),
                                      question.answer.value_or(QString()).toHtmlEscaped())});
        }
    }
    showRows<OpenQuestion>(
        open, [](const OpenQuestion &row) { return row.question.id; },
        [this](const OpenQuestion &row) { return new QuestionRow(m_context, row.question); }, {.ruled = true});
    // The from index puts the answered entries behind the open rows. With a rule between each two
    // rows, n rows make 2n - 1 items: 3 open questions fill 0 to 4 and the answered start at 5;
    // with none open they start at 0. As the colours are part of the text, a new appearance makes
    // the pairs differ too.
    showRows<std::pair<QString, QString>>(
        m_answered, answered, [](const auto &row) { return row.first; },
        [&theme, &colors](const auto &row) {
            // Each entry brings its own rule, so the line above it comes and goes with it.
            auto *entry = new QWidget;
            auto *column = new QVBoxLayout(entry);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            column->addSpacing(4);
            column->addWidget(inThemeColor(new Rule({}), theme, Token::line));
            column->addSpacing(10);
            auto *label = new QLabel(row.second);
            label->setObjectName(QStringLiteral("answered"));
            label->setTextFormat(Qt::RichText);
            label->setWordWrap(true);
            label->setFont(theme.area<HomeStyles>().note);
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, colors[Token::muted]);
            label->setPalette(palette);
            column->addWidget(label);
            return entry;
        },
        {.from = open.isEmpty() ? 0 : int(2 * open.size() - 1)});
    panel()->setHint(tr("%1 open").arg(open.size()));
}

} // namespace Homes::Analyst
