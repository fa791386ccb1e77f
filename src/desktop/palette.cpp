#include "desktop/palette.h"

#include "core/project_model.h"
#include "core/tree.h"
#include "desktop/desk_paint_p.h"
#include "views/project/file_icon.h"
#include "views/style/desk_styles.h"
#include "views/theme/icon.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using Color::Token;

namespace {

//! One result row: symbol, title, optional detail cut in the middle.
class PaletteRow : public QAbstractButton
{
public:
    PaletteRow(const DeskStyles &styles, const QString &symbol, Token tint, const QString &title,
               const QString &detail, bool first, QWidget *parent)
        : QAbstractButton(parent), m_styles(styles), m_symbol(symbol), m_tint(tint), m_detail(detail), m_first(first)
    {
        setText(title);
        setAccessibleName(title);
        setFixedHeight(styles.palette.rowHeight);
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const PaletteStyle &s = m_styles.palette;
        const Tokens &c = m_styles.colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_first)
            painter.fillRect(rect(), c[Token::hover]);
        int x = s.inset;
        DeskPaint::symbol(painter, m_symbol, c[m_tint], s.iconSize, QRect(x, 0, s.iconFrame, height()));
        x += s.iconFrame + s.rowGap;
        const int room = width() - x - s.inset;
        const QFontMetrics titleMetrics(s.title);
        const QString title = titleMetrics.elidedText(text(), Qt::ElideRight, room);
        painter.setFont(s.title);
        painter.setPen(c[Token::ink]);
        painter.drawText(QRect(x, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, title);
        x += titleMetrics.horizontalAdvance(title) + s.rowGap;
        if (!m_detail.isEmpty() && x < width() - s.inset) {
            const QFontMetrics detailMetrics(s.detail);
            painter.setFont(s.detail);
            painter.setPen(c[Token::muted]);
            painter.drawText(QRect(x, 0, width() - s.inset - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                             detailMetrics.elidedText(m_detail, Qt::ElideMiddle, width() - s.inset - x));
        }
    }

private:
    const DeskStyles &m_styles;
    QString m_symbol;
    Token m_tint;
    QString m_detail;
    bool m_first;
};

} // namespace

Palette::Palette(ProjectModel &model, QList<PaletteCommand> commands, std::function<void(const QString &)> open,
                 const DeskStyles &styles, QWidget *parent)
    : QDialog(parent), m_model(model), m_commands(std::move(commands)), m_open(std::move(open)), m_styles(styles)
{
    const PaletteStyle &s = styles.palette;
    setModal(true);
    setFixedSize(s.width, s.searchHeight + styles.line + s.listHeight);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, styles.colors[Token::bg]);
    setPalette(palette);
    setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *search = new QWidget(this);
    search->setFixedHeight(s.searchHeight);
    auto *searchRow = new QHBoxLayout(search);
    searchRow->setContentsMargins(s.inset, 0, s.inset, 0);
    searchRow->setSpacing(s.searchGap);
    auto *glass = new QLabel(search);
    glass->setPixmap(Icon::symbol(QStringLiteral("magnifyingglass"), styles.colors[Token::muted], s.iconSize).pixmap(s.iconSize));
    searchRow->addWidget(glass);
    m_field = new QLineEdit(search);
    m_field->setPlaceholderText(tr("Search files and commands"));
    m_field->setFrame(false);
    m_field->setFont(s.field);
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, styles.colors[Token::bg]);
    m_field->setPalette(fieldPalette);
    searchRow->addWidget(m_field, 1);
    layout->addWidget(search);

    auto *rule = new QWidget(this);
    rule->setFixedHeight(styles.line);
    rule->setAutoFillBackground(true);
    QPalette rulePalette = rule->palette();
    rulePalette.setColor(QPalette::Window, styles.colors[Token::line]);
    rule->setPalette(rulePalette);
    layout->addWidget(rule);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFixedHeight(s.listHeight);
    m_list = new QWidget;
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, s.listBottom);
    m_rows->setSpacing(0);
    scroll->setWidget(m_list);
    layout->addWidget(scroll);

    connect(m_field, &QLineEdit::textChanged, this, &Palette::refresh);
    connect(m_field, &QLineEdit::returnPressed, this, &Palette::submit);
    connect(&model, &ProjectModel::filesChanged, this, &Palette::refresh);
    refresh();
    m_field->setFocus();
}

QList<FileRow> Palette::results() const
{
    return PaletteSearch::results(m_model.files(), m_field->text());
}

QList<PaletteCommand> Palette::matching() const
{
    return PaletteSearch::matching(m_commands, m_field->text());
}

QStringList Palette::rowTexts() const
{
    return m_rowTexts;
}

QString Palette::firstTitle() const
{
    return m_first;
}

void Palette::submit()
{
    const QList<FileRow> files = results();
    if (!files.isEmpty()) {
        m_open(files.first().id);
        accept();
        return;
    }
    const QList<PaletteCommand> commands = matching();
    if (!commands.isEmpty()) {
        accept();
        commands.first().run();
    }
}

void Palette::refresh()
{
    const PaletteStyle &s = m_styles.palette;
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rowTexts.clear();

    const auto textLabel = [&](const QString &text, const QFont &font, const QMargins &margins) {
        auto *label = new QLabel(text, m_list);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font);
        label->setContentsMargins(margins);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, m_styles.colors[Token::muted]);
        label->setPalette(palette);
        m_rows->addWidget(label);
        m_rowTexts.append(text);
    };
    const auto heading = [&](const QString &title) {
        textLabel(title, s.heading, QMargins(s.inset, s.headingTop, s.inset, s.headingBottom));
    };

    const QList<FileRow> files = results();
    const QList<PaletteCommand> commands = matching();
    m_first = !files.isEmpty() ? files.first().name : !commands.isEmpty() ? commands.first().title : QString();

    if (!files.isEmpty())
        heading(tr("Files"));
    for (qsizetype i = 0; i < files.size(); ++i) {
        const FileRow &file = files.at(i);
        const QString id = file.id;
        auto *row = new PaletteRow(m_styles, FileIcon::symbol(&file),
                                   file.kind == QLatin1String("markdown") ? Token::stBlue : Token::muted, file.name,
                                   Tree::path(m_model.files(), file.id).join(QLatin1Char('/')), i == 0, m_list);
        connect(row, &QAbstractButton::clicked, this, [this, id] {
            m_open(id);
            accept();
        });
        m_rows->addWidget(row);
        m_rowTexts.append(file.name);
    }
    if (!commands.isEmpty())
        heading(tr("Go to"));
    for (const PaletteCommand &command : commands) {
        const bool first = files.isEmpty() && command.title == commands.first().title;
        auto *row = new PaletteRow(m_styles, command.symbol, Token::muted, command.title, QString(), first, m_list);
        const std::function<void()> run = command.run;
        connect(row, &QAbstractButton::clicked, this, [this, run] {
            accept();
            run();
        });
        m_rows->addWidget(row);
        m_rowTexts.append(command.title);
    }
    if (files.isEmpty() && commands.isEmpty())
        textLabel(tr("Nothing matches."), s.empty, QMargins(s.inset, s.inset, s.inset, s.inset));
    m_rows->addStretch(1);
}
