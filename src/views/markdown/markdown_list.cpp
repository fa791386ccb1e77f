/*
 * Lays a list out as a column of rows, each holding a marker and a nested column with one
 * BlockView per child of the item. The constructor walks the items in order and asks marker() for
 * the left part: a plain label for a bullet or a number, a MarkdownTaskMark for a task. The mark
 * has its own accessible interface, which Qt creates through a factory. The styles are kept by
 * reference and must outlive the list.
 */
#include "views/markdown/markdown_list.h"

#include "views/markdown/block_view.h"
#include "views/markdown/markdown_styles.h"
#include "views/theme/icon.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using Color::Token;

//! A task's box: assistive tools read it as a check box, ticked or not, named by the task.
class MarkdownTaskMark : public QLabel
{
    Q_OBJECT
public:
    MarkdownTaskMark(bool ticked, QWidget *parent)
        : QLabel(parent)
        , m_ticked(ticked)
    {
        // The initialiser of the static runs once, with the first mark, so the factory is not
        // installed again for each box. The comma expression gives the void call a value to store.
        static const bool installed = (QAccessible::installFactory(accessible), true);
        Q_UNUSED(installed);
    }

    bool ticked() const { return m_ticked; }

private:
    class Accessible : public QAccessibleWidget
    {
    public:
        explicit Accessible(MarkdownTaskMark *mark)
            : QAccessibleWidget(mark, QAccessible::CheckBox)
        {
        }

        // Adds the check box flags to the widget's usual state. The tick is read from the mark at
        // each query; readOnly says that the box shows a state and can't be toggled.
        QAccessible::State state() const override
        {
            QAccessible::State state = QAccessibleWidget::state();
            state.checkable = true;
            state.checked = static_cast<const MarkdownTaskMark *>(widget())->ticked();
            state.readOnly = true;
            return state;
        }
    };

    // Qt calls this with an object's class name and then those of its base classes until a factory
    // answers, so null leaves the object to the others. The name matches only because the mark has
    // Q_OBJECT, and that match makes the cast valid.
    static QAccessibleInterface *accessible(const QString &key, QObject *object)
    {
        if (key == QLatin1String("MarkdownTaskMark") && object->isWidgetType())
            return new Accessible(static_cast<MarkdownTaskMark *>(object));
        return nullptr;
    }

    bool m_ticked;
};

MarkdownList::MarkdownList(const QList<Markdown::Node> &items, std::optional<int> start, DocScale scale,
                           const MarkdownStyles &styles, QWidget *parent)
    : QWidget(parent)
    , m_start(start)
    , m_scale(scale)
    , m_styles(styles)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(styles.listIndent, 0, 0, 0);
    column->setSpacing(styles.listSpacing);
    for (int index = 0; index < items.size(); ++index) {
        auto *row = new QHBoxLayout;
        row->setSpacing(styles.markerSpacing);
        row->addWidget(marker(index, items[index]), 0, Qt::AlignTop);
        auto *blocks = new QVBoxLayout;
        blocks->setSpacing(styles.itemBlockSpacing);
        for (const Markdown::Node &child : items[index].children())
            blocks->addWidget(new BlockView(child, scale, styles, this));
        row->addLayout(blocks, 1);
        column->addLayout(row);
    }
}

// Reads m_start, m_scale and m_styles, so the constructor can call it only once they are set.
QWidget *MarkdownList::marker(int index, Markdown::Node item)
{
    const MarkdownScaleStyle &scale = m_styles.at(m_scale);
    const bool task = item.task() != Markdown::Task::none;
    QLabel *label = task ? new MarkdownTaskMark(item.task() == Markdown::Task::ticked, this) : new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // As high as the first line of the item's text, so the marker sits on it.
    const int line = QFontMetrics(scale.paragraph).height();
    label->setMinimumHeight(line);
    QPalette palette = label->palette();
    switch (item.task()) {
    case Markdown::Task::ticked:
    case Markdown::Task::open: {
        const bool ticked = item.task() == Markdown::Task::ticked;
        // Needs a paragraph font sized in pixels: pixelSize() is -1 for one sized in points.
        const int size = scale.paragraph.pixelSize();
        const QColor color = ticked ? m_styles.colors[Token::brandText] : m_styles.secondary;
        label->setPixmap(Icon::symbol(ticked ? QStringLiteral("checkmark.square.fill") : QStringLiteral("square"),
                                      color, size)
                             .pixmap(size, size));
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setFixedHeight(line);
        // Only the text before the first line break, so the name doesn't take in the lines that
        // follow it.
        label->setAccessibleName(item.plainText().section(u'\n', 0, 0));
        return label;
    }
    case Markdown::Task::none:
        break;
    }
    // Asks whether there is a start, not what it is: a list that starts at 0 is still numbered.
    if (!m_start) {
        label->setText(QStringLiteral("•"));
        label->setFont(scale.bullet);
        palette.setColor(QPalette::WindowText, m_styles.colors[Token::muted]);
    } else {
        // With a start of 3, the item at index 2 gets "5.".
        label->setText(QString::number(*m_start + index) + u'.');
        label->setFont(scale.paragraph);
        palette.setColor(QPalette::WindowText, m_styles.secondary);
    }
    label->setPalette(palette);
    return label;
}

#include "markdown_list.moc"
