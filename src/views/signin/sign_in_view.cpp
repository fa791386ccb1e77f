/*
 * Shows the sign-in form, with the brand panel beside it when the view is wide enough, and runs
 * the sign-in. The column, the rule and the panel share no layout: setWide() places them on each
 * resize. Return in the password field and the button both lead to signIn(), which checks the
 * input, sets the busy state and starts the doSignIn() coroutine. That reports back through
 * setError() and setBusy(), which keep widgets and signals in step with the state. The account and
 * the styles are held by reference and must outlive the view.
 */
#include "views/signin/sign_in_view.h"

#include "core/account/account.h"
#include "core/backend/backend.h"
#include "views/controls/link_button.h"
#include "views/signin/brand_panel.h"
#include "views/signin/logo.h"
#include "views/signin/sign_in_styles.h"
#include "views/forms/text_input.h"
#include "views/theme/styles.h"
#include "views/theme/icon.h"
#include "views/controls/label_p.h"
#include "views/controls/push_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

void fillRounded(QPainter &painter, const QRectF &rect, qreal radius, const QColor &fill, const QColor &border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    // A 1-pixel border inside the shape.
    QPainterPath inner;
    // The pen straddles its path, so an inset of 0.5 makes the line cover exactly the outermost
    // pixel. The radius shrinks by the same amount to keep the curves parallel: 6 becomes 5.5.
    inner.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    painter.strokePath(inner, QPen(border, 1));
}

//! The form's container: draws the focus ring around whichever field has focus.
class FormWidget : public QWidget
{
public:
    explicit FormWidget(const SignInStyle &style)
        : m_style(style)
    {
        // The ring lies outside the field's own area, so the field's repaint on a focus change
        // would not draw or erase it; the container has to repaint as well.
        connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The fields sit in nested layouts, but layouts own no widgets: the fields are direct
        // children of the form, and their geometry is in its coordinates.
        for (QLineEdit *field : findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
            if (!field->hasFocus())
                continue;
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            const qreal grow = m_style.ringGrow;
            QPainterPath ring;
            const qreal radius = m_style.input.radius + grow;
            ring.addRoundedRect(QRectF(field->geometry()).adjusted(-grow, -grow, grow, grow), radius, radius);
            // The stroke is centred on the grown outline: with a grow of 2 and a width of 3 it
            // runs from 0.5 to 3.5 pixels outside the field.
            painter.strokePath(ring, QPen(m_style.focusRing, m_style.ringWidth));
        }
    }

private:
    const SignInStyle &m_style;
};

//! The failure sentence on a faint red rounded rectangle.
class ErrorBanner : public QLabel
{
public:
    explicit ErrorBanner(const SignInStyle &style)
        : m_style(style)
    {
        // Plain text, so that markup characters in a failure message show as they are.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setContentsMargins(m_style.errorPaddingX, m_style.errorPaddingY, m_style.errorPaddingX, m_style.errorPaddingY);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // This painter must end before QLabel::paintEvent() opens its own on the same widget,
            // hence the inner scope.
            QPainter painter(this);
            fillRounded(painter, rect(), m_style.errorRadius, m_style.errorFill, m_style.errorBorder);
        }
        QLabel::paintEvent(event);
    }

private:
    const SignInStyle &m_style;
};

// The layout has no parent yet; the caller must set it on a widget or add it to another layout,
// which then owns it.
QVBoxLayout *signInStack(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

SignInView::SignInView(Account &account, const Styles &styles, const SignInStyles &signInStyles, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_styles(styles)
    , m_signIn(signInStyles)
{
    m_rule = new QWidget;
    m_rule->setFixedWidth(1);
    m_rule->setAutoFillBackground(true);
    m_panel = new BrandPanel(m_signIn.panel);
    // The three parts are placed by hand on every resize (setWide()).
    buildColumn()->setParent(this);
    m_rule->setParent(this);
    m_panel->setParent(this);

    connect(m_email, &QLineEdit::textChanged, this, &SignInView::refreshButton);
    connect(m_password, &QLineEdit::textChanged, this, &SignInView::refreshButton);
    connect(m_email, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(Qt::OtherFocusReason); });
    connect(m_password, &QLineEdit::returnPressed, this, &SignInView::signIn);
    connect(m_button, &QAbstractButton::clicked, this, &SignInView::signIn);
    connect(m_forgot, &QAbstractButton::clicked, this, [] {
        QDesktopServices::openUrl(siteLink(Backend::site(), QStringLiteral("forgot")));
    });
    connect(m_signUp, &QAbstractButton::clicked, this, [] {
        QDesktopServices::openUrl(siteLink(Backend::site(), QStringLiteral("signup")));
    });

    // setWide() and refreshButton() reach into the column, the rule, the panel and the form's
    // fields, so they can run only after all of these are built. The narrow form is a start value
    // until the first resize event.
    setWide(false);
    refreshButton();
    applyStyle();
}

QAbstractButton *SignInView::signInButton() const
{
    return m_button;
}

// Builds the login page's address with the mode as its query, such as mode=forgot or mode=signup.
// setQuery() replaces any query the link already had.
QUrl SignInView::siteLink(const QUrl &site, const QString &mode)
{
    QUrl link = Backend::withPath(site, QStringLiteral("login"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), mode);
    link.setQuery(query);
    return link;
}

QWidget *SignInView::buildColumn()
{
    const SignInStyle &s = m_signIn.form;
    m_column = new QWidget;
    auto *column = signInStack(0);
    m_column->setLayout(column);

    auto *logoRow = new QWidget;
    logoRow->setFixedHeight(s.logoRowHeight);
    auto *logoLayout = new QHBoxLayout(logoRow);
    logoLayout->setContentsMargins(s.logoInset, 0, 0, 0);
    logoLayout->addWidget(new Logo(m_styles.mark, s), 0, Qt::AlignVCenter);
    logoLayout->addStretch(1);
    column->addWidget(logoRow);

    auto *content = new QWidget;
    auto *centring = new QGridLayout(content);
    centring->setContentsMargins(s.formPaddingX, s.formPaddingY, s.formPaddingX, s.formPaddingY);
    centring->setSpacing(0);
    // Equal stretches around the middle cell centre the form. They shrink to nothing when the view
    // is short, and then the scroll area takes over.
    centring->setRowStretch(0, 1);
    centring->setRowStretch(2, 1);
    centring->setColumnStretch(0, 1);
    centring->setColumnStretch(2, 1);
    centring->addWidget(buildForm(), 1, 1);

    m_scroll = new QScrollArea;
    // Not a stop of its own: it follows the focus through the form's fields.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Sideways scrolling is not needed at the default measures: the content takes 380 + 2 × 24 =
    // 428 pixels, and the narrowest column of the wide form is 488.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    m_scroll->viewport()->setAutoFillBackground(false);
    // QScrollArea::setWidget() turns the content's background filling on, so this must come after
    // it; otherwise the background that paintEvent() draws would be covered.
    content->setAutoFillBackground(false);
    column->addWidget(m_scroll, 1);
    return m_column;
}

QWidget *SignInView::buildForm()
{
    const SignInStyle &s = m_signIn.form;
    auto *form = new FormWidget(s);
    // The narrowest column (half the smallest wide window) still has room for it.
    form->setFixedWidth(s.formMaxWidth);
    auto *blocks = signInStack(s.blockSpacing);
    form->setLayout(blocks);

    auto *heading = signInStack(s.headingSpacing);
    m_kickerRow = new QWidget;
    auto *kicker = new QHBoxLayout(m_kickerRow);
    kicker->setContentsMargins(0, 0, 0, s.kickerBelow);
    kicker->setSpacing(0);
    m_kickerIdea = plainLabel(tr("IDEA IN. "));
    m_kickerRelease = plainLabel(tr("RELEASE OUT."));
    kicker->addWidget(m_kickerIdea);
    kicker->addWidget(m_kickerRelease);
    kicker->addStretch(1);
    m_title = plainLabel(tr("Welcome back"));
    m_subtitle = plainLabel(tr("Pick up where your team left off."));
    m_subtitle->setWordWrap(true);
    heading->addWidget(m_kickerRow);
    heading->addWidget(m_title);
    heading->addWidget(m_subtitle);
    blocks->addLayout(heading);

    auto *fields = signInStack(s.fieldsSpacing);
    auto *emailGroup = signInStack(s.groupSpacing);
    m_emailLabel = plainLabel(tr("Work email"));
    m_email = new TextInput(s.input);
    m_email->setPlaceholderText(tr("you@company.com"));
    m_email->setAccessibleName(tr("Email"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    emailGroup->addWidget(m_emailLabel);
    emailGroup->addWidget(m_email);
    fields->addLayout(emailGroup);

    auto *passwordGroup = signInStack(s.groupSpacing);
    auto *passwordRow = new QHBoxLayout;
    passwordRow->setContentsMargins(0, 0, 0, 0);
    m_passwordLabel = plainLabel(tr("Password"));
    m_forgot = new LinkButton(s.forgotLink, tr("Forgot password?"));
    passwordRow->addWidget(m_passwordLabel, 0, Qt::AlignBottom);
    passwordRow->addStretch(1);
    passwordRow->addWidget(m_forgot, 0, Qt::AlignBottom);
    m_password = new TextInput(s.input);
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setAccessibleName(tr("Password"));
    passwordGroup->addLayout(passwordRow);
    passwordGroup->addWidget(m_password);
    fields->addLayout(passwordGroup);

    m_errorBanner = new ErrorBanner(s);
    m_errorBanner->hide();
    fields->addWidget(m_errorBanner);
    fields->addSpacing(s.buttonTop);
    m_button = new PushButton(s.submit, tr("Sign in"));
    // Tab reaches the button but a click does not move the focus to it, so the cursor stays in the
    // field being edited.
    m_button->setFocusPolicy(Qt::TabFocus);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_button->installEventFilter(this);
    fields->addWidget(m_button);
    blocks->addLayout(fields);

    auto *signUp = new QHBoxLayout;
    signUp->setContentsMargins(0, 0, 0, 0);
    signUp->setSpacing(s.signUpSpacing);
    m_signUpLabel = plainLabel(tr("New to Vantoly?"));
    m_signUp = new LinkButton(s.signUpLink, tr("Create an account"));
    signUp->addWidget(m_signUpLabel, 0, Qt::AlignTop);
    signUp->addWidget(m_signUp, 0, Qt::AlignTop);
    signUp->addStretch(1);
    blocks->addLayout(signUp);

    // Tab goes from email to password to button, ahead of the forgot link, which was created
    // between the two fields. setTabOrder() needs both widgets in one window, so this must follow
    // the addLayout() calls that make them children of the form.
    setTabOrder(m_email, m_password);
    setTabOrder(m_password, m_button);
    return form;
}

// Return in the password field comes here without passing the button, so the conditions that
// disable the button are checked again. Going busy first also stops a second attempt while one is
// running.
void SignInView::signIn()
{
    if (m_busy || m_email->text().isEmpty() || m_password->text().isEmpty())
        return;
    setBusy(true);
    setError(std::nullopt);
    doSignIn(m_email->text(), m_password->text());
}

// The strings are taken by value because the coroutine outlives the call that started it, and
// references could dangle after the first suspension. A QCoro task starts at once and runs on
// although signIn() does not await it.
QCoro::Task<> SignInView::doSignIn(QString email, QString password)
{
    QPointer self(this);
    std::optional<QString> failure;
    try {
        co_await m_account.signIn(std::move(email), std::move(password));
    } catch (const std::exception &error) {
        failure = Account::signInFailure(error);
    }
    // The view may have been destroyed while the sign-in was pending, so no member may be touched
    // before this check.
    if (!self)
        co_return;
    if (failure)
        setError(failure);
    setBusy(false);
}

void SignInView::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    // The button is brought up to date before the signal, so that listeners find the view already
    // in its new state.
    refreshButton();
    Q_EMIT busyChanged(m_busy);
}

// Shows or hides the banner and signals a change only when the error differs. signIn() clears the
// error first, so the same failure twice in a row is still signalled each time.
void SignInView::setError(const std::optional<QString> &error)
{
    if (m_error == error)
        return;
    m_error = error;
    m_errorBanner->setText(m_error.value_or(QString()));
    m_errorBanner->setVisible(m_error.has_value());
    Q_EMIT errorChanged(m_error);
}

// The button can be pressed only with both fields filled and no sign-in running. It is called on
// each edit and on a busy change, the two things this depends on.
void SignInView::refreshButton()
{
    const bool filled = !m_email->text().isEmpty() && !m_password->text().isEmpty();
    m_button->setBusy(m_busy);
    m_button->setEnabled(filled && !m_busy);
}

// Places the three parts from the current size. At a width of 1024 and a divisor of 2.1 the column
// takes 488, the rule stands at 488 and the panel gets the 535 from 489 on. The form's kicker
// shows only when narrow, since the panel has a kicker of its own.
void SignInView::setWide(bool wide)
{
    m_wide = wide;
    m_rule->setVisible(wide);
    m_panel->setVisible(wide);
    m_kickerRow->setVisible(!wide);
    const int column = wide ? qRound(width() / m_signIn.form.columnDivisor) : width();
    m_column->setGeometry(0, 0, column, height());
    m_rule->setGeometry(column, 0, 1, height());
    m_panel->setGeometry(column + 1, 0, qMax(0, width() - column - 1), height());
}

void SignInView::resizeEvent(QResizeEvent *event)
{
    setWide(width() >= m_signIn.form.wideFrom);
    QWidget::resizeEvent(event);
}

void SignInView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show puts the cursor in the email field; a later one leaves the focus where
    // it was.
    if (!m_focused) {
        m_focused = true;
        m_email->setFocus(Qt::OtherFocusReason);
    }
}

void SignInView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyStyle();
    QWidget::changeEvent(event);
}

bool SignInView::eventFilter(QObject *watched, QEvent *event)
{
    // Return on the focused button signs in, as Space does.
    if (watched == m_button && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // click() does nothing on a disabled button, so the key cannot get past
            // refreshButton(). Returning true keeps the button from handling the same press again.
            m_button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SignInView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_signIn.form.background);
}

void SignInView::applyStyle()
{
    const SignInStyle &s = m_signIn.form;
    QPalette rule = m_rule->palette();
    // The rule is a bare widget that fills itself with its Window colour, so its palette is the
    // place to colour it.
    rule.setColor(QPalette::Window, s.rule);
    m_rule->setPalette(rule);
    dressLabel(m_kickerIdea, s.kicker, s.muted);
    dressLabel(m_kickerRelease, s.kicker, s.ink);
    dressLabel(m_title, s.title, s.ink);
    dressLabel(m_subtitle, s.subtitle, s.text2);
    dressLabel(m_emailLabel, s.label, s.ink);
    dressLabel(m_passwordLabel, s.label, s.ink);
    dressLabel(m_signUpLabel, s.signUp, s.text2);
    dressLabel(m_errorBanner, s.error, s.ink);
    m_button->setFont(s.submit.font);
    // The icon is made with its colour, so it has to be made anew whenever the palette changes.
    m_button->setTrailingIcon(Icon::symbol(QStringLiteral("arrow.right"), s.submit.label, s.submit.iconSize));
    update();
}
