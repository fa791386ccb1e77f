/*
 * Shows the path and version controls above one file and passes clicks on to DeskState. Signals
 * from the model, the outbox and the desk all lead to refresh(), which works out a whole new
 * VersionBarState and pushes it into the widgets. The click handlers read that state when the
 * click comes and call the desk, so the selected version and the changes switch live there, not in
 * the buttons. CrumbPath is independent of this: it picks its crumbs anew from its current width
 * at each paint.
 */
#include "desktop/version_bar.h"

#include "core/account/account.h"
#include "core/edits/outbox.h"
#include "core/edits/project_edits.h"
#include "core/project/file_web_url.h"
#include "core/project/project_model.h"
#include "desktop/desk_paint_p.h"
#include "desktop/desk_state.h"
#include "desktop/desk_styles.h"
#include "views/theme/control_styles.h"
#include "views/controls/push_button.h"
#include "views/controls/segment_button.h"
#include "views/controls/plain_text.h"
#include "views/forms/alert_sheet.h"
#include "views/theme/styles.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

using Color::Token;

namespace {

const QString ellipsis = QString(QChar(0x2026));

//! An outlined button of the bar: \a symbol, and a label the bar sets when there is room.
PushButton *barButton(const DeskStyles &styles, const QString &symbol, const QString &help, QWidget *parent)
{
    auto *button = new PushButton(styles.barButton, QString(), parent);
    button->setSymbol(symbol);
    button->setToolTip(plainToolTip(help));
    button->setAccessibleName(help);
    return button;
}

} // namespace

CrumbPath::CrumbPath(const DeskStyles &styles, QWidget *parent)
    : QWidget(parent), m_styles(styles)
{
    // Together with the zero minimumSizeHint this lets the layout squeeze the path below its
    // natural width, so the buttons beside it keep their room and the crumbs get shorter instead.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void CrumbPath::setChain(const QStringList &chain)
{
    // Every refresh of the bar comes through here, mostly with the same chain, which then costs no
    // layout pass or repaint.
    if (m_chain == chain)
        return;
    m_chain = chain;
    updateGeometry();
    update();
}

// Adds up the text and, between two crumbs, a chevron with spacing on both sides: three crumbs
// with a spacing of 6 and a chevron of 10 need 2 × 22 more than their text. paintEvent advances by
// the same amounts, so change both together, or crumbs judged to fit will run over the edge.
int CrumbPath::naturalWidth(const QStringList &crumbs) const
{
    const QFontMetrics metrics(m_styles.bar.crumb);
    int width = 0;
    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        if (i > 0)
            width += 2 * m_styles.bar.crumbSpacing + m_styles.bar.chevronSize;
        width += metrics.horizontalAdvance(crumbs.at(i));
    }
    return width;
}

QSize CrumbPath::sizeHint() const
{
    return {naturalWidth(m_chain), m_styles.bar.crumbHeight};
}

QStringList CrumbPath::shownCrumbs() const
{
    if (width() < m_styles.bar.pathMinimum)
        return {};
    // Candidates go from longest to shortest and the first that fits wins. For a / b / c / d they
    // are the whole chain, … / c / d and … / d. The size checks make sure that the ellipsis
    // replaces at least one name and that at(size - 2) exists.
    QList<QStringList> candidates{m_chain};
    if (m_chain.size() >= 3)
        candidates.append({ellipsis, m_chain.at(m_chain.size() - 2), m_chain.last()});
    if (m_chain.size() >= 2)
        candidates.append({ellipsis, m_chain.last()});
    for (const QStringList &crumbs : candidates) {
        if (naturalWidth(crumbs) <= width())
            return crumbs;
    }
    // Even the shortest candidate is too wide, so the last name goes alone and paintEvent cuts it
    // to the width.
    return {m_chain.isEmpty() ? QString() : m_chain.last()};
}

void CrumbPath::paintEvent(QPaintEvent *)
{
    const QStringList crumbs = shownCrumbs();
    if (crumbs.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(m_styles.bar.crumb);
    const QFontMetrics metrics(m_styles.bar.crumb);
    const Tokens &c = m_styles.colors;
    int x = 0;
    for (qsizetype i = 0; i < crumbs.size(); ++i) {
        const bool last = i == crumbs.size() - 1;
        if (i > 0) {
            x += m_styles.bar.crumbSpacing;
            DeskPaint::symbol(painter, QStringLiteral("chevron.right"), c[Token::muted], m_styles.bar.chevronSize,
                              QRect(x, 0, m_styles.bar.chevronSize, height()));
            x += m_styles.bar.chevronSize + m_styles.bar.crumbSpacing;
        }
        QString text = crumbs.at(i);
        // Only a lone crumb can be wider than the widget; longer lists were measured in
        // shownCrumbs() before they were returned.
        if (crumbs.size() == 1)
            text = metrics.elidedText(text, Qt::ElideMiddle, width());
        painter.setPen(c[last ? Token::ink : Token::muted]);
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text);
        x += metrics.horizontalAdvance(text);
    }
}

VersionBar::VersionBar(DeskState &desk, const DeskStyles &styles, const Styles &appStyles, const QString &fileId,
                       QWidget *parent)
    : QWidget(parent), m_desk(desk), m_styles(styles), m_appStyles(appStyles), m_fileId(fileId)
{
    setFixedHeight(styles.bar.crumbHeight);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(styles.bar.crumbLeft, 0, styles.bar.crumbRight, styles.line);
    m_layout->setSpacing(styles.bar.crumbSpacing);

    m_path = new CrumbPath(styles, this);
    // The only part with a stretch, so the path takes the spare width and the controls stay at the
    // trailing edge.
    m_layout->addWidget(m_path, 1);
    m_layout->addSpacing(styles.bar.crumbSpacing);

    m_switcher = new QWidget(this);
    m_switcher->setFixedHeight(styles.button.height);
    auto *switcherLayout = new QHBoxLayout(m_switcher);
    switcherLayout->setContentsMargins(0, 0, 0, 0);
    // The segments touch, as paintEvent draws one outline around the whole switcher.
    switcherLayout->setSpacing(0);
    m_layout->addWidget(m_switcher);

    m_changes = barButton(styles, QStringLiteral("arrow.left.arrow.right"), QString(), this);
    connect(m_changes, &PushButton::clicked, this, [this] {
        // The state may have been replaced since the button was shown, so the optional is checked
        // before use. The desk gets the opposite of what is displayed now, and the button itself
        // changes in the next refresh.
        if (m_state.changes)
            m_desk.setChanges(m_fileId, !m_state.changes->on);
    });
    m_layout->addWidget(m_changes);

    m_restore = barButton(styles, QStringLiteral("clock.arrow.circlepath"), QString(), this);
    connect(m_restore, &PushButton::clicked, this, &VersionBar::restoreSelected);
    m_layout->addWidget(m_restore);

    m_web = barButton(styles, QStringLiteral("safari"), tr("Open on the web"), this);
    connect(m_web, &PushButton::clicked, this, &VersionBar::openOnWeb);
    m_layout->addWidget(m_web);

    m_approve = new PushButton(appStyles.limeSmall, QString(), this);
    // A fixed policy holds the button at its size hint, which is why refresh() has to announce a
    // new hint after it changes the text.
    m_approve->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_approve, &PushButton::clicked, this, [this] {
        if (m_state.approve)
            m_desk.approve(m_fileId, *m_state.approve);
    });
    m_layout->addWidget(m_approve);

    const ProjectModel &model = desk.model();
    connect(&model, &ProjectModel::filesChanged, this, &VersionBar::refresh);
    connect(&model, &ProjectModel::versionsChanged, this, &VersionBar::refresh);
    connect(&ProjectEdits::of(desk.model()).outbox(), &Outbox::pendingChanged, this, &VersionBar::refresh);
    connect(&desk, &DeskState::shownChanged, this, &VersionBar::refresh);
    connect(&desk, &DeskState::changesChanged, this, &VersionBar::refresh);
    connect(&desk, &DeskState::approvingChanged, this, &VersionBar::refresh);
    connect(&desk, &DeskState::editorWidthChanged, this, &VersionBar::refresh);
    // The signals only report later changes, so the first state is worked out here, once all
    // widgets exist.
    refresh();
}

void VersionBar::refresh()
{
    const ProjectModel &model = m_desk.model();
    const auto file = model.files().constFind(m_fileId);
    // When the file has left the model, the bar keeps its last state rather than going blank.
    if (file == model.files().cend())
        return;
    // A missing entry becomes nullopt and not a default value: "no choice made" lets the state
    // pick the latest version, while a stored number selects that version. The changes switch
    // below likewise tells unset from false.
    const std::optional<qint64> shown = m_desk.shown().contains(m_fileId) ? std::optional(m_desk.shown().value(m_fileId))
                                                                          : std::nullopt;
    const std::optional<bool> changes = m_desk.changes().contains(m_fileId)
                                            ? std::optional(m_desk.changes().value(m_fileId))
                                            : std::nullopt;
    m_state = VersionBarState::of(*file, model.versions().value(m_fileId), model.project().slug, model.files(), shown,
                                  changes, m_desk.myRoles(), ProjectEdits::of(m_desk.model()).outbox().pendingDocument(m_fileId));
    // A narrow editor drops the labels of Changes and Restore; their symbols, tooltips and
    // accessible names still tell what they do. Approve keeps its text at any width.
    const bool narrow = m_desk.editorWidth() < m_styles.bar.narrowBelow;

    m_path->setChain(m_state.chain);

    // Segments are reused in order, as the tabs are; one past the end goes once its
    // own click is over.
    while (m_segments.size() > m_state.segments.size()) {
        SegmentButton *segment = m_segments.takeLast();
        // Deletion waits for the event loop, so the button leaves the layout and is hidden at
        // once, or it would still take up room beside the remaining segments.
        m_switcher->layout()->removeWidget(segment);
        segment->hide();
        segment->deleteLater();
    }
    while (m_segments.size() < m_state.segments.size()) {
        auto *button = new SegmentButton(m_styles.segment, QString(), false, false, m_switcher);
        connect(button, &SegmentButton::clicked, this, [this, button] {
            // A reused button can stand for another version after each refresh, so its place is
            // looked up at the click and the version read from the current state, not captured
            // when the button was made.
            if (const qsizetype i = m_segments.indexOf(button); i >= 0 && i < m_state.segments.size())
                m_desk.setShown(m_fileId, m_state.segments.at(i).v);
        });
        m_switcher->layout()->addWidget(button);
        m_segments.append(button);
    }
    // The two loops above have made both lists equally long, so one index serves both.
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        const VersionBarState::Segment &segment = m_state.segments.at(i);
        m_segments.at(i)->set(segment.title, segment.on, segment.draft);
    }
    // paintEvent goes by this visibility too: without segments there is no outline either.
    m_switcher->setVisible(!m_segments.isEmpty());

    m_changes->setVisible(m_state.changes.has_value());
    if (m_state.changes) {
        m_changes->setOn(m_state.changes->on);
        m_changes->setToolTip(plainToolTip(m_state.changes->help));
        m_changes->setAccessibleName(m_state.changes->help);
        m_changes->setText(narrow ? QString() : tr("Changes"));
    }

    m_restore->setVisible(m_state.restore.has_value());
    if (m_state.restore) {
        const QString help = tr("Make v%1 the draft again").arg(*m_state.restore);
        m_restore->setToolTip(plainToolTip(help));
        m_restore->setAccessibleName(help);
        m_restore->setText(narrow ? QString() : tr("Restore v%1").arg(*m_state.restore));
    }

    m_approve->setVisible(m_state.approve.has_value());
    if (m_state.approve) {
        m_approve->setText(tr("Approve v%1").arg(*m_state.approve));
        m_approve->setBusy(m_desk.approving());
        // The width follows the version number, so v9 turning into v10 needs a new layout pass.
        m_approve->updateGeometry();
    }
}

void VersionBar::restoreSelected()
{
    if (!m_state.restore)
        return;
    // Copied because a refresh can replace m_state while the question is open. The answer then
    // still applies to the version named in the text.
    const qint64 v = *m_state.restore;
    // With no draft waiting there is nothing to lose, so the restore runs without a question. With
    // v3 selected and v5 a draft, the user is asked whether v3 may replace v5.
    if (!m_state.restoreReplaces) {
        m_desk.restore(m_fileId, v);
        return;
    }
    // Restoring rewrites the waiting draft; the user says so first.
    auto *box = new AlertSheet(m_appStyles, tr("Replace the draft v%1?").arg(*m_state.restoreReplaces),
                               tr("The text of v%1 takes the place of the draft v%2, and the draft's text is lost.")
                                   .arg(v)
                                   .arg(*m_state.restoreReplaces),
                               tr("Replace the draft"), this, AlertSheet::Default::Cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("restoreConfirm"));
    // open() returns at once and the answer comes later, so the handler holds copies and a guarded
    // pointer, which turns null if the desk is destroyed first. If the bar goes, the sheet goes
    // with it as its child.
    QPointer<DeskState> desk(&m_desk);
    const QString fileId = m_fileId;
    connect(box, &QDialog::accepted, this, [desk, fileId, v] {
        if (desk)
            desk->restore(fileId, v);
    });
    box->open();
}

void VersionBar::openOnWeb()
{
    Account *account = m_desk.account();
    // Without an account, or when no address can be made for the file, the click does nothing.
    if (!account)
        return;
    if (const std::optional<QUrl> address = fileWebUrl(*account, m_desk.model(), m_fileId))
        QDesktopServices::openUrl(*address);
}

void VersionBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const Tokens &c = m_styles.colors;
    painter.fillRect(QRect(0, height() - m_styles.line, width(), m_styles.line), c[Token::line]);
    if (!m_switcher->isVisible())
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(c[Token::lineStrong], m_styles.line));
    painter.setBrush(Qt::NoBrush);
    // The outline lies half a pixel outside the switcher, in the bar's own area. Child widgets
    // paint over their parent, so an outline inside would be covered by the segments.
    painter.drawPath(DeskPaint::rounded(QRectF(m_switcher->geometry()).adjusted(-0.5, -0.5, 0.5, 0.5),
                                        m_styles.button.radius));
}
