/*
 * Places an email address, a dot and a "Not you?" button by hand, and shows less as the space
 * shrinks: first the whole address, then one cut to 120, then the button alone. widthOf measures
 * each arrangement for the size hints and for place(), so what a layout is told matches what is
 * shown. With no layout inside, place() has to run after each change of width or font.
 */
#include "views/welcome/welcome_account_group.h"

#include "views/controls/label_p.h"
#include "views/controls/link_button.h"
#include "views/theme/fonts.h"
#include "views/theme/styles.h"

#include <QEvent>

using Color::Token;

namespace {

constexpr int groupSpacing = 4;
constexpr int cutWidth = 120;
constexpr qreal fontSize = 12.5;

} // namespace

// The children get their parent directly, as there is no layout to adopt them. applyStyle also
// places them for the first time.
WelcomeAccountGroup::WelcomeAccountGroup(const Styles &styles, const QString &email, QWidget *parent)
    : QWidget(parent)
    , m_colors(styles.colors)
    , m_email(email)
    , m_address(plainLabel(email, this))
    , m_dot(plainLabel(QStringLiteral("·"), this))
    , m_notYou(new LinkButton(styles.accountLink, tr("Not you?"), this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    applyStyle();
}

QString WelcomeAccountGroup::shownEmail() const
{
    // isHidden tells whether place() hid the label, even before the window is on screen, when
    // isVisible would be false regardless. A cut address is returned in its shortened form.
    return m_address->isHidden() ? QString() : m_address->text();
}

// With an address 180 wide, a dot of 5 and a button of 60, whole needs 180 + 5 + 60 + 8 = 253, cut
// needs 193 and buttonOnly 60.
int WelcomeAccountGroup::widthOf(Arrangement arrangement) const
{
    const int button = m_notYou->sizeHint().width();
    switch (arrangement) {
    case Arrangement::whole:
        // Measures m_email and not the label's text, which may be the shortened one and would make
        // the whole address seem to fit.
        return QFontMetrics(m_address->font()).horizontalAdvance(m_email) + m_dot->sizeHint().width() + button + 2 * groupSpacing;
    case Arrangement::cut:
        return cutWidth + m_dot->sizeHint().width() + button + 2 * groupSpacing;
    case Arrangement::buttonOnly:
        return button;
    }
    return button;
}

QSize WelcomeAccountGroup::sizeHint() const
{
    return {widthOf(Arrangement::whole), m_notYou->sizeHint().height()};
}

QSize WelcomeAccountGroup::minimumSizeHint() const
{
    // The minimum is the button alone, so a layout may squeeze the group below its preferred width
    // and let the address go.
    return {widthOf(Arrangement::buttonOnly), m_notYou->sizeHint().height()};
}

void WelcomeAccountGroup::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    place();
}

void WelcomeAccountGroup::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

void WelcomeAccountGroup::applyStyle()
{
    dressLabel(m_address, Fonts::system(fontSize), m_colors[Token::muted]);
    dressLabel(m_dot, Fonts::system(fontSize), m_colors[Token::muted]);
    // The hints depend on the labels' fonts, so this and place() come after both labels are
    // dressed.
    updateGeometry();
    place();
}

void WelcomeAccountGroup::place()
{
    // The widest arrangement that fits wins, and an exact fit counts. An address shorter than 120
    // needs less room whole than cut, so it goes straight from whole to the button alone.
    m_arrangement = widthOf(Arrangement::whole) <= width() ? Arrangement::whole
        : widthOf(Arrangement::cut) <= width()             ? Arrangement::cut
                                                           : Arrangement::buttonOnly;
    const bool withAddress = m_arrangement != Arrangement::buttonOnly;
    m_address->setVisible(withAddress);
    m_dot->setVisible(withAddress);
    // The group stands at the bar's trailing end: it is placed from the right.
    const QSize button = m_notYou->sizeHint();
    // The right edge of the free space, moved left after each item. At a width of 200 with the
    // sizes above, the button starts at 140, the dot at 131 and the cut address at 7.
    int right = width();
    m_notYou->setGeometry(right - button.width(), (height() - button.height()) / 2, button.width(), button.height());
    if (!withAddress)
        return;
    right -= button.width() + groupSpacing;
    const QSize dot = m_dot->sizeHint();
    m_dot->setGeometry(right - dot.width(), (height() - dot.height()) / 2, dot.width(), dot.height());
    right -= dot.width() + groupSpacing;
    const QFontMetrics metrics(m_address->font());
    const int addressWidth = m_arrangement == Arrangement::whole ? metrics.horizontalAdvance(m_email) : cutWidth;
    // Set on each pass, so the full address comes back once there is room for it again.
    m_address->setText(m_arrangement == Arrangement::whole ? m_email
                                                           : metrics.elidedText(m_email, Qt::ElideMiddle, cutWidth));
    m_address->setGeometry(right - addressWidth, (height() - metrics.height()) / 2, addressWidth, metrics.height());
}
