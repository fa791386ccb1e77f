/*
 * Mirrors the desk's open picks as a scrolling row of tabs. Signals from the desk and its project
 * model lead to refresh, which makes the tab widgets match the picks; clicks and the "+" menu only
 * call the desk, whose signals bring the change back here. m_tabs and m_picks run in parallel, and
 * the handlers find a tab's pick by its index, so the two must change together. Scrolling has its
 * own path: showActive moves the row to the active tab, and the scroll bar's signals make
 * placeFades update the edges.
 */
#include "desktop/tab_strip.h"

#include "core/project/project_model.h"
#include "desktop/desk_controls.h"
#include "desktop/desk_state.h"
#include "desktop/version_bar_state.h"
#include "views/project/file_icon.h"
#include "desktop/desk_styles.h"
#include "views/theme/icon.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

using Color::Token;

namespace {

//! A strip of the tab row's background fading out towards the tabs, over the edge
//! beyond which more tabs lie. Clicks pass through it.
class EdgeFade : public QWidget
{
public:
    EdgeFade(const DeskStyles &styles, Qt::Edge edge, QWidget *parent)
        : QWidget(parent), m_styles(styles), m_edge(edge)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // placeFades reads this width back to set the fade against its edge.
        setFixedWidth(styles.bar.tabFade);
        // Stays hidden until placeFades finds tabs beyond its edge.
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QColor solid = m_styles.colors[Token::side];
        // The same colour at alpha 0, so only the opacity changes across the strip.
        QColor clear = solid;
        clear.setAlpha(0);
        const bool before = m_edge == Qt::LeftEdge;
        // Runs from the outer edge inwards. With a width of 24 the left fade is solid at 0 and
        // clear at 24, the right one solid at 24 and clear at 0.
        QLinearGradient gradient(before ? 0 : width(), 0, before ? width() : 0, 0);
        gradient.setColorAt(0, solid);
        gradient.setColorAt(1, clear);
        QPainter(this).fillRect(rect(), gradient);
    }

private:
    const DeskStyles &m_styles;
    Qt::Edge m_edge;
};

} // namespace

TabStrip::TabStrip(DeskState &desk, const DeskStyles &styles, QWidget *parent)
    : QWidget(parent), m_desk(desk), m_styles(styles)
{
    setFixedHeight(styles.bar.tabStripHeight);
    auto *outer = new QHBoxLayout(this);
    // The bottom margin leaves free the line that paintEvent draws; the scroll area would
    // otherwise lie over it.
    outer->setContentsMargins(0, 0, 0, styles.line);
    m_scroll = new QScrollArea(this);
    // The tabs are the strip's stop; the row scrolls to the focused one.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row fills the viewport when the tabs are few and grows past it when they are many.
    m_scroll->setWidgetResizable(true);
    m_scroll->viewport()->setAutoFillBackground(false);
    // Resizes and wheel turns arrive at the viewport, not at the scroll area or this widget.
    m_scroll->viewport()->installEventFilter(this);
    m_row = new QWidget;
    m_row->setAutoFillBackground(false);
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_scroll->setWidget(m_row);
    outer->addWidget(m_scroll);
    m_fadeBefore = new EdgeFade(styles, Qt::LeftEdge, this);
    m_fadeAfter = new EdgeFade(styles, Qt::RightEdge, this);
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    // Connected once both fades exist, as placeFades uses them. The range changes without the
    // value when a tab is added or removed out of sight, so both signals are needed.
    connect(bar, &QScrollBar::valueChanged, this, &TabStrip::placeFades);
    connect(bar, &QScrollBar::rangeChanged, this, &TabStrip::placeFades);

    m_plus = new DeskLayoutButton(styles, Token::hover, m_row);
    m_plus->setFixedSize(styles.bar.plusFrame);
    m_plus->setToolTip(tr("Open the backlog, board, sprints, roadmap or coding"));
    m_plus->setAccessibleName(tr("Open a view"));
    auto *menu = new QMenu(m_plus);
    const auto item = [&](const QString &title, const QString &symbol, auto action) {
        menu->addAction(Icon::symbol(symbol, styles.colors[Token::muted], styles.button.symbolSize), title, this, action);
    };
    item(tr("Backlog"), QStringLiteral("list.bullet.indent"), [this] { m_desk.show(QStringLiteral("backlog")); });
    item(tr("Board"), QStringLiteral("rectangle.split.3x1"), [this] { m_desk.openBoard(); });
    item(tr("Sprints"), QStringLiteral("calendar"), [this] { m_desk.show(QStringLiteral("sprints")); });
    item(tr("Roadmap"), QStringLiteral("flag.pattern.checkered"), [this] { m_desk.show(QStringLiteral("roadmap")); });
    menu->addSeparator();
    item(tr("Coding"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
         [this] { m_desk.show(QStringLiteral("coding")); });
    m_plus->setMenu(menu);

    m_plus->addSymbol(QStringLiteral("plus"), m_styles.colors[Token::muted], m_styles.bar.plusSize);
    // The "+" and the stretch stay last in the layout: refresh inserts tabs in front of them, and
    // the stretch keeps everything to the left.
    m_layout->addWidget(m_plus);
    m_layout->addStretch(1);

    connect(&desk, &DeskState::tabsChanged, this, &TabStrip::refresh);
    connect(&desk, &DeskState::activeChanged, this, &TabStrip::refresh);
    connect(&desk.model(), &ProjectModel::filesChanged, this, &TabStrip::refresh);
    connect(&desk.model(), &ProjectModel::versionsChanged, this, &TabStrip::refresh);
    refresh();
}

// When all tabs fit, the bar's minimum and maximum are equal, so both this and moreAfter are
// false.
bool TabStrip::moreBefore() const
{
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    return bar->value() > bar->minimum();
}

bool TabStrip::moreAfter() const
{
    const QScrollBar *bar = m_scroll->horizontalScrollBar();
    return bar->value() < bar->maximum();
}

void TabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeFades();
}

void TabStrip::placeFades()
{
    const QRect area = m_scroll->geometry();
    m_fadeBefore->setGeometry(area.left(), area.top(), m_fadeBefore->width(), area.height());
    // QRect::right() is the last pixel inside, hence the + 1: for an area from 0, 300 wide, and a
    // fade of 24, it starts at 299 + 1 - 24 = 276.
    m_fadeAfter->setGeometry(area.right() + 1 - m_fadeAfter->width(), area.top(), m_fadeAfter->width(), area.height());
    m_fadeBefore->setVisible(moreBefore());
    m_fadeAfter->setVisible(moreAfter());
    m_fadeBefore->raise();
    m_fadeAfter->raise();
}

void TabStrip::showActive()
{
    const qsizetype i = m_picks.indexOf(m_desk.active());
    // The active pick may have no tab yet. m_shownActive then stays as it was, so a later refresh
    // tries again.
    if (i < 0)
        return;
    m_shownActive = m_picks.at(i);
    // The row takes its new width from the layout first, so a tab just added has its place.
    m_layout->activate();
    // Never narrower than the viewport: in one of 400, tabs needing 250 give a row of 400, and
    // tabs needing 620 give 620, which leaves 220 to scroll.
    m_row->resize(m_row->sizeHint().expandedTo(m_scroll->viewport()->size()));
    m_scroll->ensureWidgetVisible(m_tabs.at(i), 0, 0);
}

bool TabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // Once the row has its new width and the scroll bar its new range.
        QMetaObject::invokeMethod(this, &TabStrip::showActive, Qt::QueuedConnection);
    }
    if (watched == m_scroll->viewport() && event->type() == QEvent::Wheel) {
        const QPoint delta = static_cast<QWheelEvent *>(event)->angleDelta();
        // Only a purely vertical turn is redirected; a trackpad's sideways movement goes on to the
        // scroll area.
        if (delta.x() == 0 && delta.y() != 0) {
            QScrollBar *bar = m_scroll->horizontalScrollBar();
            // A usual notch of 120 moves three single steps, and turning up moves left.
            // Multiplying before dividing keeps small deltas: with a step of 20, a delta of 15
            // gives 7 and not 0.
            bar->setValue(bar->value() - delta.y() * bar->singleStep() / 40);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // The filter sits on the tabs and on the viewport; for the viewport the cast gives null,
        // which is in no list, so the index is -1.
        const qsizetype index = m_tabs.indexOf(qobject_cast<DeskTab *>(watched));
        const int key = static_cast<QKeyEvent *>(event)->key();
        const int step = key == Qt::Key_Left ? -1 : key == Qt::Key_Right ? 1 : 0;
        if (index >= 0 && step != 0) {
            // value() gives null past either end, so Left on the first tab leaves the focus there.
            // The key is consumed all the same and doesn't reach the parent.
            if (DeskTab *next = m_tabs.value(index + step)) {
                // Works although refresh gives inactive tabs Qt::NoFocus: that policy bars Tab and
                // clicks, not a call to setFocus. The focus moves without activating the tab.
                next->setFocus(Qt::TabFocusReason);
                m_scroll->ensureWidgetVisible(next, 0, 0);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString TabStrip::viewTitle(const QString &name)
{
    if (name == QLatin1String("backlog"))
        return tr("Backlog");
    if (name == QLatin1String("sprints"))
        return tr("Sprints");
    if (name == QLatin1String("roadmap"))
        return tr("Roadmap");
    if (name == QLatin1String("coding"))
        return tr("Coding");
    // Other names get a capital at the start of each run of letters and digits: "MY-view" becomes
    // "my-view" and then "My-View".
    QString title = name.toLower();
    bool wordStart = true;
    for (QChar &c : title) {
        if (wordStart && c.isLetterOrNumber())
            c = c.toUpper();
        wordStart = !c.isLetterOrNumber();
    }
    return title;
}

QString TabStrip::viewSymbol(const QString &name)
{
    if (name == QLatin1String("backlog"))
        return QStringLiteral("list.bullet.indent");
    if (name == QLatin1String("sprints"))
        return QStringLiteral("calendar");
    if (name == QLatin1String("roadmap"))
        return QStringLiteral("flag.pattern.checkered");
    if (name == QLatin1String("coding"))
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    return QStringLiteral("square");
}

// Collects what each tab should show, fits the number of widgets to it, then writes the entries
// into them by position. With Home, a and b open, closing a makes the second widget show b and
// removes the third, whichever was clicked.
void TabStrip::refresh()
{
    struct Entry
    {
        ProjectPick pick;
        QString title;
        QString symbol;
        bool dot = false;
    };
    QList<Entry> entries;
    const ProjectModel &model = m_desk.model();
    for (const ProjectPick &pick : m_desk.shownTabs()) {
        switch (pick.kind()) {
        case ProjectPick::Kind::file: {
            // Dereferenced without a check: shownTabs must leave out file picks that are not in
            // the model's files.
            const FileRow &row = *model.files().constFind(pick.text());
            entries.append({pick, row.name, FileIcon::symbol(&row),
                            fileMark(model.versions().value(pick.text())).has_value()});
            break;
        }
        case ProjectPick::Kind::view:
            entries.append({pick, viewTitle(pick.text()), viewSymbol(pick.text())});
            break;
        case ProjectPick::Kind::home:
            entries.append({pick, tr("Home"), QStringLiteral("house")});
            break;
        }
    }

    // The tabs there are show the new entries in order, so the one under the pointer
    // keeps its hover; tabs past the end go once their own events are over.
    while (m_tabs.size() > entries.size()) {
        DeskTab *tab = m_tabs.takeLast();
        m_layout->removeWidget(tab);
        tab->hide();
        tab->deleteLater();
    }
    while (m_tabs.size() < entries.size()) {
        auto *tab = new DeskTab(m_styles.tab, QString(), QString(), m_row);
        connect(tab, &DeskTab::clicked, this, [this, tab] {
            // The index is looked up at the click and not captured, because a widget can stand for
            // another pick after each refresh.
            if (const qsizetype i = m_tabs.indexOf(tab); i >= 0)
                m_desk.setActive(m_picks.at(i));
        });
        connect(tab, &DeskTab::closeRequested, this, [this, tab] {
            // Index 0 is the pinned Home tab, which can't be closed.
            if (const qsizetype i = m_tabs.indexOf(tab); i > 0)
                m_desk.closeTab(m_picks.at(i));
        });
        tab->installEventFilter(this);
        // The tab isn't in m_tabs yet, so the size is the first place after the existing tabs:
        // with three of them it goes in at 3, where the "+" was.
        m_layout->insertWidget(int(m_tabs.size()), tab);
        if (m_row->isVisible())
            tab->show(); // now, so the layout places it at once
        m_tabs.append(tab);
    }
    m_picks.clear();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        DeskTab *tab = m_tabs.at(i);
        tab->setTitle(entry.title, entry.symbol);
        tab->setOn(m_desk.active() == entry.pick);
        tab->setDot(entry.dot);
        tab->setPinned(entry.pick.kind() == ProjectPick::Kind::home);
        // Tab reaches the strip at the open tab; Left and Right move along it.
        const bool active = m_desk.active() == entry.pick;
        tab->setFocusPolicy(active ? Qt::TabFocus : Qt::NoFocus);
        if (active)
            QWidget::setTabOrder(tab, m_plus); // the "+" after the tabs, as drawn
        m_picks.append(entry.pick);
    }
    // Scrolls only when the active pick differs from the one last shown, so a refresh for a
    // renamed file or a new dot doesn't undo the user's own scrolling.
    if (m_shownActive != m_desk.active())
        showActive();
}

void TabStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_styles.colors[Token::side]);
    painter.fillRect(QRect(0, height() - m_styles.line, width(), m_styles.line), m_styles.colors[Token::line]);
}
