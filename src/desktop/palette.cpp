/*
 * Shows a search field over a list of files and commands and runs the row that is chosen. Typed
 * text becomes the filter's query, and the list shows the filter's rows; the connections made in
 * the constructor keep a selectable row current, if there is one, as rows come and go. The
 * keyboard focus stays in the field, so eventFilter hands Up and Down to move. Return and a click
 * both end in run, which closes the dialog.
 */
#include "desktop/palette.h"

#include "desktop/palette_delegate.h"
#include "desktop/palette_filter.h"
#include "desktop/palette_model.h"
#include "desktop/desk_styles.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QVBoxLayout>

#include <utility>

using Color::Token;

Palette::Palette(ProjectModel &model, QList<PaletteCommand> commands, std::function<void(const QString &)> open,
                 const DeskStyles &styles, QWidget *parent)
    : QDialog(parent), m_open(std::move(open)), m_source(new PaletteModel(model, std::move(commands), this)),
      m_filter(new PaletteFilter(*m_source, this))
{
    const PaletteStyle &s = styles.palette;
    setModal(true);
    // The sum of the three parts stacked without spacing below: 48 for the search, 1 for the rule
    // and 320 for the list would make 369.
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

    m_list = new QListView(this);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setFixedHeight(s.listHeight);
    m_list->setContentsMargins(0, 0, 0, s.listBottom);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A click on a row leaves the focus in the field, where the arrow keys are caught.
    m_list->setFocusPolicy(Qt::NoFocus);
    // Without tracking, entered would come only while a mouse button is held.
    m_list->setMouseTracking(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, styles.colors[Token::bg]);
    listPalette.setColor(QPalette::Window, styles.colors[Token::bg]);
    m_list->setPalette(listPalette);
    m_list->setItemDelegate(new PaletteDelegate(styles, m_list));
    // Connected before the view's own handlers, which move the current row off the rows going.
    connect(m_filter, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        // With row 4 current, removing rows 3 to 5 sets the flag and removing 5 to 9 does not. No
        // current row reads as -1 and matches no range. The flag stays set until rowsRemoved takes
        // it.
        const int current = m_list->currentIndex().row();
        m_currentGoes = m_currentGoes || (current >= first && current <= last);
    });
    m_list->setModel(m_filter);
    layout->addWidget(m_list);

    // Every change of the text goes back to the first match, even if the row that was current
    // still matches.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_filter->setQuery(text);
        selectFirst();
    });
    connect(m_filter, &QAbstractItemModel::modelReset, this, &Palette::selectFirst);
    // The current row stays while files come and go around it; once it is gone, or when
    // rows come to an empty list, the first row is current.
    connect(m_filter, &QAbstractItemModel::rowsRemoved, this, [this] {
        // Reads and clears the flag in one step, so a later removal elsewhere does not move the
        // current row.
        if (std::exchange(m_currentGoes, false))
            selectFirst();
    });
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_list->currentIndex().isValid())
            selectFirst();
    });
    connect(m_field, &QLineEdit::returnPressed, this, &Palette::submit);
    connect(m_list, &QAbstractItemView::entered, this, [this](const QModelIndex &index) {
        // Moving over a row that can't be selected leaves the current one as it is.
        if (index.flags() & Qt::ItemIsSelectable)
            m_list->setCurrentIndex(index);
    });
    connect(m_list, &QAbstractItemView::clicked, this, &Palette::run);
    m_field->installEventFilter(this);
    // Setting the model makes no row current, so the first one is chosen here, for Return to work
    // before anything is typed.
    selectFirst();
    m_field->setFocus();
}

// Lists the rows that pass the filter, in the order shown, with those that can't be selected among
// them.
QStringList Palette::rowTexts() const
{
    QStringList texts;
    for (int row = 0; row < m_filter->rowCount(); ++row)
        texts.append(m_filter->index(row, 0).data().toString());
    return texts;
}

QString Palette::currentTitle() const
{
    return m_list->currentIndex().data().toString();
}

void Palette::submit()
{
    run(m_list->currentIndex());
}

// Returning true keeps the two arrow keys from the field; all other keys go on to it as usual.
bool Palette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            move(key == Qt::Key_Up ? -1 : 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Goes from row to row in the direction of step until one can be selected. There is no wrapping:
// at either end the current row stays.
void Palette::move(int step)
{
    const QModelIndex current = m_list->currentIndex();
    // With no current row the search starts just outside the list: at -1 going down, so row 0 is
    // tried first, and at rowCount going up, so of 5 rows it is row 4.
    const int from = current.isValid() ? current.row() : step > 0 ? -1 : m_filter->rowCount();
    for (int row = from + step; row >= 0 && row < m_filter->rowCount(); row += step) {
        const QModelIndex index = m_filter->index(row, 0);
        if (index.flags() & Qt::ItemIsSelectable) {
            m_list->setCurrentIndex(index);
            return;
        }
    }
}

void Palette::selectFirst()
{
    // Cleared first, so that move starts from the top and not from the old row.
    m_list->setCurrentIndex({});
    move(1);
    // Making a row current scrolls to it; with no row to select, the list has to be sent to the
    // top by hand.
    if (!m_list->currentIndex().isValid())
        m_list->scrollToTop();
}

void Palette::run(const QModelIndex &index)
{
    // An invalid index has no flags, so Return on an empty list stops here too and the dialog
    // stays open.
    if (!(index.flags() & Qt::ItemIsSelectable))
        return;
    if (index.data(PaletteModel::KindRole).value<PaletteModel::Kind>() == PaletteModel::Kind::file) {
        m_open(index.data(PaletteModel::FileIdRole).toString());
        accept();
        return;
    }
    // The command may close the desk, and this sheet with it.
    const std::function<void()> run = m_source->commands().at(index.data(PaletteModel::CommandRole).toInt()).run;
    // The dialog closes before the command starts. From here on only the local copy of the command
    // is used, no member, so the call holds even if it deletes this dialog.
    accept();
    run();
}
