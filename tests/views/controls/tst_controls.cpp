/*
 * Checks the small painted controls one at a time by building them from a light set of styles,
 * grabbing them into an image and comparing single pixels, sizes, texts and signals. Most tests
 * share m_styles; those that load a picture run an ImageServer of their own with a fresh
 * ImageCache, so one test's cached picture can't reach another. Many come in pairs, a _data slot
 * with the cases and a slot that fetches one case per run. Pixel positions are chosen to miss the
 * text, so the results don't depend on the font's letter shapes.
 */
#include "views/theme/styles.h"
#include "views/controls/account_loading.h"
#include "views/controls/dot.h"
#include "views/controls/labels.h"
#include "views/controls/return_sends.h"
#include "views/controls/rounded_frame.h"
#include "views/controls/rule.h"
#include "views/controls/theme_color.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/theme.h"
#include "views/controls/avatar.h"
#include "views/controls/breaking_label.h"
#include "views/controls/eliding_label.h"
#include "core/backend/image_cache.h"
#include "views/controls/initials_tile.h"
#include "views/controls/link_button.h"
#include "views/controls/push_button.h"
#include "views/controls/load_failed.h"
#include "views/controls/logo_image.h"
#include "views/controls/page_skeleton.h"
#include "views/controls/project_tile.h"
#include "views/controls/skeleton.h"
#include "views/controls/square_button.h"
#include "views/controls/spinner.h"
#include "views/controls/steady_scroll_area.h"
#include "views/controls/vantoly_mark.h"
#include "views/controls/workspace_tile.h"
#include "views/controls/choice_card.h"
#include "views/planning/backlog_style.h"
#include "views/planning/filter_chip.h"
#include "views/stories/story_styles.h"
#include <QAccessible>

#include <QBuffer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextLayout>
#include <QTest>

#include <cmath>
#include <functional>
#include <memory>

using Color::Token;

namespace {

// Serves /logo.png (a wide red image) and answers 404 for everything else.
class ImageServer : public QTcpServer
{
public:
    // Draws the picture once into m_png, so no image file is needed on disk. It is 40 by 20 on
    // purpose: twice as wide as tall, which lets tests tell a letter-boxed picture from one that
    // fills its tile.
    ImageServer()
    {
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // One signal can stand for several waiting connections, so the loop takes them until none
        // is left. Each socket is the context of its own lambda, so that connection ends with the
        // socket, which deletes itself once disconnected.
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Port 0 lets the system pick a free one, so several servers can run side by side. url()
        // asks for the chosen port and is therefore of use only after this call.
        listen(QHostAddress::LocalHost, 0);
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path));
    }
    // Answered requests, the 404s included. A test compares the count before and after a step to
    // prove that a picture came from the cache.
    int requests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        const QByteArray request = socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        // The space after the path is part of the match, so a longer path that merely starts with
        // /logo.png gets the 404.
        const bool found = request.startsWith("GET /logo.png ");
        const QByteArray body = found ? m_png : QByteArray("missing");
        socket->write((found ? "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\n"
                             : "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n")
                      + QByteArray("Content-Length: ") + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        // Closes after the pending bytes are written, so the answer isn't cut short.
        socket->disconnectFromHost();
    }

    QByteArray m_png;
};

// grab() renders the widget even when it was never shown, so tests can look at a control without
// opening a window. The position is in the image's own pixels.
QColor pixel(QWidget *widget, QPoint at)
{
    return widget->grab().toImage().pixelColor(at);
}

// Colours within a rounding step of each other.
bool near(const QColor &a, const QColor &b)
{
    // Blending and antialiasing round each channel in their own way. Three steps out of 255 absorb
    // that and still tell the theme's colours apart.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

// A white background under what a test paints.
void fillWhite(QWidget &widget)
{
    // A plain child paints its background only with this set. Otherwise the palette's colour might
    // not reach the image.
    widget.setAutoFillBackground(true);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
}

// The colour expected when top is painted with the given opacity over an opaque bottom. A channel
// of 100 at 0.4 over 255 gives 100 * 0.4 + 255 * 0.6 = 193.
QColor over(const QColor &top, qreal opacity, const QColor &bottom)
{
    const auto mix = [opacity](int t, int b) { return qRound(t * opacity + b * (1 - opacity)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()), mix(top.blue(), bottom.blue()));
}

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A control without a fill shows the window colour behind it. Taking the palette from the
        // same styles makes that colour comparable with Token::bg, as the hover button's test
        // does.
        QApplication::setPalette(m_styles.palette);
    }

    void workspaceTile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Token>("fill");
        QTest::addColumn<bool>("darkText");
        QTest::newRow("one word") << "northwind" << "st-blue" << "NO" << Token::stBlue << false;
        // The initials are the first two letters of the name in capitals, not one letter per word,
        // so "harbor and co" gives HA. The stored colour may carry a "bg-" in front and an opacity
        // such as "/20" behind; neither changes the fill.
        QTest::newRow("three words") << "harbor and co" << "bg-st-violet/20" << "HA" << Token::stViolet << false;
        // A name without letters gives a question mark instead of an empty tile.
        QTest::newRow("only spaces") << "   " << "st-red" << "?" << Token::stRed << false;
        QTest::newRow("brand gives dark initials") << "Acme" << "brand" << "AC" << Token::brand << true;
        QTest::newRow("bg-brand gives dark initials") << "Acme" << "bg-brand" << "AC" << Token::brand << true;
    }

    void workspaceTile()
    {
        QFETCH(QString, name);
        QFETCH(QString, color);
        QFETCH(QString, text);
        QFETCH(Token, fill);
        QFETCH(bool, darkText);
        WorkspaceTile tile(m_styles.tile, &m_images, name, color, QUrl(), 36);
        QCOMPARE(tile.size(), QSize(36, 36));
        QCOMPARE(tile.initials()->text(), text);
        QCOMPARE(tile.initials()->fillColor(), m_styles.colors[fill]);
        QCOMPARE(tile.initials()->textColor(),
                 darkText ? m_styles.colors[Token::onBrand] : QColor(Qt::white));
        // An empty address makes no logo widget at all, as opposed to one without a picture.
        QVERIFY(!tile.logo());
        // The middle of the tile near its top edge, above the letters, where just the fill is
        // painted.
        QCOMPARE(pixel(&tile, QPoint(18, 2)), m_styles.colors[fill]);
    }

    void projectTile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("color");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("darkText");
        // The key is shown exactly as stored: "chk" isn't capitalised, while initials taken from a
        // name are, as "mobile app" giving MO shows.
        QTest::newRow("key as stored") << "chk" << "Checkout revamp" << "bg-brand" << "chk" << true;
        QTest::newRow("four-letter key") << "PAYM" << "Payments" << "st-red" << "PAYM" << false;
        QTest::newRow("no key: name's first two") << "" << "mobile app" << "st-teal" << "MO" << false;
        // Here the tile stays empty, where a workspace tile would show a question mark.
        QTest::newRow("no key, no name") << "" << "" << "st-teal" << "" << false;
        // A project tile tells the two spellings of the brand colour apart: "bg-brand" above gets
        // dark text, plain "brand" gets white. A workspace tile gives dark initials for both.
        QTest::newRow("brand is white on lime") << "ACM" << "Acme" << "brand" << "ACM" << false;
    }

    void projectTile()
    {
        QFETCH(QString, key);
        QFETCH(QString, name);
        QFETCH(QString, color);
        QFETCH(QString, text);
        QFETCH(bool, darkText);
        ProjectTile tile(m_styles.tile, &m_images, key, name, color, QUrl(), 28);
        QCOMPARE(tile.initials()->text(), text);
        QCOMPARE(tile.initials()->textColor(),
                 darkText ? m_styles.colors[Token::onBrand] : QColor(Qt::white));
        QCOMPARE(tile.accessibleName(), name);
    }

    void logoReplacesTheInitialsOnceLoaded()
    {
        ImageServer server;
        QNetworkAccessManager network;
        ImageCache cache(&network);
        WorkspaceTile tile(m_styles.tile, &cache, QStringLiteral("Harbor"), QStringLiteral("st-blue"),
                           server.url(QStringLiteral("/logo.png")), 40);
        tile.show();
        // The logo widget exists from the start but has no picture yet, so the initials stay
        // visible until the download is done.
        QVERIFY(tile.logo());
        QVERIFY(tile.initials()->isVisible());
        QTRY_VERIFY(tile.logo()->hasImage());
        QVERIFY(!tile.initials()->isVisible());
        // Wider than tall: letter-boxed on white, the image whole in the middle.
        const QImage picture = tile.grab().toImage();
        // The 40 by 20 picture keeps its size in the 40 by 40 tile and is centred, which puts it
        // in rows 10 to 29. Row 6 is therefore in the white band above and row 20 inside the red.
        QCOMPARE(picture.pixelColor(20, 6), QColor(Qt::white));
        QCOMPARE(picture.pixelColor(20, 20), QColor(Qt::red));

        // A second tile of the same address shows it at once, without a request.
        const int requests = server.requests;
        ProjectTile again(m_styles.tile, &cache, QStringLiteral("HB"), QStringLiteral("Harbor"),
                          QStringLiteral("st-blue"), server.url(QStringLiteral("/logo.png")), 28);
        // Checked right after construction, before the event loop runs, so the picture can't have
        // come from a new download.
        QVERIFY(again.logo()->hasImage());
        QCOMPARE(server.requests, requests);
    }

    void failedLogoKeepsTheInitials_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("not found") << "/missing.png";
        QTest::newRow("not an image") << "/notes.txt";
    }

    void failedLogoKeepsTheInitials()
    {
        QFETCH(QString, path);
        ImageServer server;
        QNetworkAccessManager network;
        ImageCache cache(&network);
        // Set up before the tile, since making the tile is what starts the download.
        QSignalSpy failed(&cache, &ImageCache::failed);
        WorkspaceTile tile(m_styles.tile, &cache, QStringLiteral("Harbor"), QStringLiteral("st-blue"),
                           server.url(path), 40);
        tile.show();
        // Waiting for the failure matters: before it, a missing picture could just mean that the
        // download is still running.
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!tile.logo()->hasImage());
        QVERIFY(tile.initials()->isVisible());
    }

    void onlyWebAddressesAreFetched()
    {
        QNetworkAccessManager network;
        ImageCache cache(&network);
        QSignalSpy failed(&cache, &ImageCache::failed);
        const QUrl local = QUrl::fromLocalFile(QStringLiteral(VANTOLY_TEST_DATA "/../../resources/icons/moon.svg"));
        // The address has the file scheme, which the cache refuses. The failure is reported from
        // the event loop, so a listener connected right after fetch() returns would still hear it.
        cache.fetch(local);
        QCOMPARE(failed.count(), 0); // never from within the call
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(cache.image(local).isNull());
    }

    void avatar()
    {
        Avatar nobody(m_styles.avatar, &m_images, 28);
        QCOMPARE(nobody.initials(), QStringLiteral("?"));
        QColor lime = m_styles.colors[Token::brand];
        // rgb() leaves the alpha out, so this compares the plain colour and the next line its
        // opacity.
        QCOMPARE(nobody.background().rgb(), lime.rgb());
        // QColor stores alpha as an integer, so 0.4 doesn't come back exactly. Rounding to whole
        // percent makes the comparison steady.
        QCOMPARE(qRound(nobody.background().alphaF() * 100), 40);

        Avatar maya(m_styles.avatar, &m_images, 28);
        maya.setPerson(QStringLiteral("MC"), QStringLiteral("bg-st-pink"), QUrl());
        QCOMPARE(maya.initials(), QStringLiteral("MC"));
        QCOMPARE(maya.background().rgb(), m_styles.colors[Token::stPink].rgb());
        // The fill is 40 % opaque, so the pixel shows the pink mixed with the white behind it. The
        // position is above the letters.
        QVERIFY(near(pixel(&maya, QPoint(14, 2)), over(m_styles.colors[Token::stPink], 0.4, Qt::white)));
    }

    void avatarPhotoFillsTheCircle()
    {
        ImageServer server;
        QNetworkAccessManager network;
        ImageCache cache(&network);
        Avatar avatar(m_styles.avatar, &cache, 20);
        avatar.setPerson(QStringLiteral("MC"), QStringLiteral("st-pink"), server.url(QStringLiteral("/logo.png")));
        QTRY_VERIFY(avatar.hasPhoto());
        // Wider than tall: it fills the circle, top to bottom.
        QCOMPARE(pixel(&avatar, QPoint(10, 1)), QColor(Qt::red));
    }

    void vantolyMarkScalesItsGrid_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("28") << 28;
        QTest::newRow("56") << 56;
    }

    void vantolyMarkScalesItsGrid()
    {
        QFETCH(int, size);
        VantolyMark mark(m_styles.mark, size);
        const QImage picture = mark.grab().toImage();
        // The positions below are given on a grid of 28 by 28, whatever the size of the mark. At
        // 56 the unit is 2, so (18.5, 8.5) is read at pixel (37, 17); at 28 it is read at (18, 8).
        const qreal unit = size / 28.0;
        const auto at = [&](qreal x, qreal y) { return picture.pixelColor(qFloor(x * unit), qFloor(y * unit)); };
        QCOMPARE(at(18.5, 8.5), m_styles.colors[Token::onBrand]);  // the dot
        QCOMPARE(at(9, 16), m_styles.colors[Token::onBrand]);      // the stem
        QCOMPARE(at(22, 22), m_styles.colors[Token::brand]);       // the square
        QCOMPARE(at(13.5, 13), m_styles.colors[Token::brand]);     // inside the shoulder
    }

    void limeButton_data()
    {
        QTest::addColumn<bool>("small");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("padding");
        QTest::newRow("normal") << false << 38 << 16;
        QTest::newRow("small") << true << 28 << 12;
    }

    void limeButton()
    {
        QFETCH(bool, small);
        QFETCH(int, height);
        QFETCH(int, padding);
        const PushButtonStyle &style = small ? m_styles.limeSmall : m_styles.lime;
        PushButton button(style, QStringLiteral("Create project"));
        QCOMPARE(button.sizeHint().height(), height);
        // The padding counts on both sides: the normal button is 32 wider than its text, the small
        // one 24.
        QCOMPARE(button.sizeHint().width(), button.fontMetrics().horizontalAdvance(button.text()) + 2 * padding);
        button.resize(button.sizeHint());
        // Four pixels in from the left, which is inside the padding of both sizes, so no letter
        // can be hit.
        const QPoint inside(4, height / 2);
        const QColor white = m_styles.colors[Token::bg];
        QCOMPARE(pixel(&button, inside), m_styles.colors[Token::brand]);

        button.setDown(true);
        // A pressed button is painted at 80 %, so what lies behind it shows through and has to be
        // part of the expected colour.
        QVERIFY(near(pixel(&button, inside), over(m_styles.colors[Token::brand], 0.8, white)));

        // Disabled: faded to 45 %, and pressing shows nothing more.
        button.setEnabled(false);
        QVERIFY(near(pixel(&button, inside), over(m_styles.colors[Token::brand], 0.45, white)));
    }

    void focusRingOnlyFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("secondary");
        QTest::addColumn<Qt::FocusReason>("reason");
        QTest::addColumn<bool>("ring");
        // Ten cases: five reasons for each of the two looks. Focus that comes by Tab, Shift+Tab or
        // a shortcut shows the ring, and focus from a click or from the window becoming active
        // doesn't.
        for (const bool secondary : {false, true}) {
            const char *kind = secondary ? "secondary, " : "primary, ";
            QTest::addRow("%stab", kind) << secondary << Qt::TabFocusReason << true;
            QTest::addRow("%sback tab", kind) << secondary << Qt::BacktabFocusReason << true;
            QTest::addRow("%sshortcut", kind) << secondary << Qt::ShortcutFocusReason << true;
            QTest::addRow("%sclick", kind) << secondary << Qt::MouseFocusReason << false;
            QTest::addRow("%swindow activated", kind) << secondary << Qt::ActiveWindowFocusReason << false;
        }
    }

    void focusRingOnlyFromTheKeyboard()
    {
        QFETCH(bool, secondary);
        QFETCH(Qt::FocusReason, reason);
        QFETCH(bool, ring);
        const PushButtonStyle &style = secondary ? m_styles.quiet : m_styles.lime;
        QWidget window;
        // A second button is needed so that the focus has somewhere to come from and to go to.
        auto *other = new PushButton(style, QStringLiteral("Other"), &window);
        auto *button = new PushButton(style, QStringLiteral("Create project"), &window);
        other->setGeometry(0, 60, 100, 38);
        button->setGeometry(0, 0, 160, 38);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // With the focus here first, the later setFocus(reason) is a real change and delivers the
        // reason. A widget that already has the focus gets no new focus event.
        other->setFocus(Qt::TabFocusReason);
        // Along the top edge, within the ring's width: the outline, or the fill.
        const QPoint edge(button->width() / 2, secondary ? 0 : 1);
        const QColor plain = secondary ? style.border : style.fill;
        QCOMPARE(pixel(button, edge), plain);

        button->setFocus(reason);
        QTRY_VERIFY(button->hasFocus());
        // Checks the state and then the pixel, so a button that knows about its ring but doesn't
        // paint it fails as well.
        QCOMPARE(button->showsFocus(), ring);
        QCOMPARE(pixel(button, edge), ring ? style.focusRing : plain);

        // The ring goes with the focus.
        other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!button->hasFocus());
        QCOMPARE(pixel(button, edge), plain);
    }

    void toggleReadsItsState_data()
    {
        QTest::addColumn<QString>("control");
        for (const char *control : {"push button", "filter chip", "choice card"})
            QTest::newRow(control) << QString::fromLatin1(control);
    }

    void toggleReadsItsState()
    {
        // Each painted toggle the view switches with setOn(): screen readers hear it as
        // checkable and follow it on and off; a click asks the view and changes nothing.
        QFETCH(QString, control);
        // Declared before the button, so the styles a chip was built from are destroyed after the
        // chip.
        const BacklogStyle backlog = BacklogStyle::build(m_styles, StoryStyles::build(Appearance::light));
        std::unique_ptr<QAbstractButton> button;
        // setOn() belongs to each class and not to QAbstractButton, so the call is wrapped here.
        // The lambdas hold a plain pointer to the control that button owns and are valid as long
        // as it is.
        std::function<void(bool)> setOn;
        if (control == QLatin1String("push button")) {
            auto *push = new PushButton(m_styles.quiet, QStringLiteral("Changes"));
            setOn = [push](bool on) { push->setOn(on); };
            button.reset(push);
        } else if (control == QLatin1String("filter chip")) {
            auto *chip = new FilterChip(backlog, QStringLiteral("Ready"), std::nullopt);
            setOn = [chip](bool on) { chip->setOn(on); };
            button.reset(chip);
        } else {
            auto *card = new ChoiceCard(m_styles.colors, QStringLiteral("person"), QStringLiteral("Member"),
                                      QStringLiteral("Works in the project"));
            setOn = [card](bool on) { card->setOn(on); };
            button.reset(card);
        }
        button->show();
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button.get());
        QVERIFY(face);
        // Off from the start is a state too.
        setOn(false);
        QVERIFY(face->state().checkable);
        QVERIFY(!face->state().checked);
        setOn(true);
        QVERIFY(face->state().checked);
        // The control is on at this point. Had the click switched it by itself, as a normal
        // checkable button does, the state would now read off.
        button->click();
        QVERIFY(face->state().checked);
        setOn(false);
        QVERIFY(!face->state().checked);
        // A state without a name would tell a screen reader's user nothing about which control it
        // belongs to.
        QVERIFY(!face->text(QAccessible::Name).isEmpty());
    }

    void hoverButtonHighlightsUnderThePointer()
    {
        PushButton button(m_styles.hover, QStringLiteral("Dark"));
        button.setContentsMargins(8, 6, 8, 6);
        button.resize(button.sizeHint());
        // Three pixels from the right edge, inside the margin of 8, so the label's letters don't
        // reach it.
        const QPoint corner(button.width() - 3, button.height() / 2);
        QCOMPARE(pixel(&button, corner), m_styles.colors[Token::bg]);

        // The event is sent by hand, so the result doesn't depend on where the real pointer is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&button, &enter);
        QVERIFY(button.isHighlighted());
        QCOMPARE(pixel(&button, corner), m_styles.colors[Token::hover]);

        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
        QVERIFY(!button.isHighlighted());
        // Pressing highlights without the pointer being over the button, which covers a press that
        // comes from the keyboard.
        button.setDown(true);
        QVERIFY(button.isHighlighted());
    }

    void squareButtonSymbolFollowsItsStyle()
    {
        // Styles are rebuilt in place when the appearance changes: the symbol is drawn in
        // the colour the style has at each paint, not the one it had at first.
        SquareButtonStyle style;
        style.fill = Qt::white;
        style.icon = Qt::black;
        style.side = 28;
        style.iconSize = 16;
        SquareButton button(style, QStringLiteral("circle.fill"), QStringLiteral("Record"));
        const QPoint centre(14, 14);
        QCOMPARE(pixel(&button, centre), QColor(Qt::black));
        // Changes the caller's own style after the button was built. That the next paint is red
        // shows that the button reads this object and not a copy, so a style must outlive its
        // buttons.
        style.icon = Qt::red;
        QCOMPARE(pixel(&button, centre), QColor(Qt::red));
    }

    void linkButton_data()
    {
        // Each look a link takes: what it asks for beyond its text, and the bar drawn
        // under it at rest and under the pointer.
        QTest::addColumn<QString>("look");
        // The space asked for beyond the text. The last case adds the gap of 4 and the symbol of
        // 11 in width and nothing in height.
        QTest::addColumn<QSize>("extra");
        QTest::addColumn<bool>("barAtRest");
        QTest::addColumn<bool>("barHovered");
        QTest::newRow("plain") << "plain" << QSize(4, 5) << false << false;
        QTest::newRow("ruled") << "ruled" << QSize(4, 5) << true << true;
        // An underline that appears under the pointer asks for no extra room, so the link doesn't
        // change its size when hovered.
        QTest::newRow("underlined under the pointer") << "hover" << QSize(0, 0) << false << true;
        QTest::newRow("with a symbol after") << "arrow" << QSize(4 + 11, 0) << false << false;
    }

    void linkButton()
    {
        QFETCH(QString, look);
        QFETCH(QSize, extra);
        QFETCH(bool, barAtRest);
        QFETCH(bool, barHovered);
        // The plain look is this style unchanged. The branches below replace or extend it for the
        // other three.
        LinkButtonStyle style = textLinkStyle(m_styles.colors, 13.5, Token::text2);
        if (look == QLatin1String("ruled"))
            style = m_styles.ruledLink;
        if (look == QLatin1String("hover") || look == QLatin1String("arrow")) {
            style.padding = {};
            style.hover = m_styles.colors[Token::ink];
            style.symbolSize = 11;
            style.symbolGap = 4;
        }
        if (look == QLatin1String("hover")) {
            style.hoverUnderline = m_styles.colors[Token::ink];
            style.underlineDrop = 1;
        }
        if (look == QLatin1String("arrow"))
            style.trailingSymbol = QStringLiteral("arrow.right");
        LinkButton link(style, QStringLiteral("Look around first"));
        const QFontMetrics metrics = link.fontMetrics();
        QCOMPARE(link.sizeHint(), QSize(metrics.horizontalAdvance(link.text()), metrics.height()) + extra);
        // Without eliding, a link can't be squeezed below its full text.
        QCOMPARE(link.minimumSizeHint(), link.sizeHint());
        link.resize(link.sizeHint());
        // Along the bar's row, under the first letters.
        const QPoint underBar(style.padding.left() + 2, style.padding.top() + metrics.ascent() + style.underlineDrop);
        // The colour to look for, from whichever underline the look has. The plain and arrow looks
        // have neither, so their bar columns aren't compared with a pixel.
        const QColor rule = style.underline.isValid() ? style.underline : style.hoverUnderline;
        if (rule.isValid())
            QCOMPARE(pixel(&link, underBar) == rule, barAtRest);
        QCOMPARE(link.color(), style.text);

        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&link, &enter);
        if (rule.isValid())
            QCOMPARE(pixel(&link, underBar) == rule, barHovered);
        QCOMPARE(link.color(), style.hover.isValid() ? style.hover : style.text);

        // Disabled, the text fades by the style's amount.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&link, &leave);
        link.setEnabled(false);
        // The style's opacity multiplies the alpha the text already has. The small tolerance
        // covers the rounding of the stored alpha.
        QVERIFY(qAbs(link.color().alphaF() - style.text.alphaF() * style.disabledOpacity) < 0.01);
    }

    void elidingLinkShrinksToNothing()
    {
        LinkButtonStyle style = m_styles.textLink;
        style.padding = {};
        style.elide = true;
        LinkButton link(style, QStringLiteral("docs/architecture/overview.md"));
        // A minimum of 0 lets a layout squeeze the link as far as it must, while the size hint
        // still asks for the whole text.
        QCOMPARE(link.minimumSizeHint().width(), 0);
        QCOMPARE(link.sizeHint().width(), link.fontMetrics().horizontalAdvance(link.text()));
        // The hint is the text's whole pixels: a little room past it keeps the text whole.
        link.resize(link.sizeHint().width() + 2, link.sizeHint().height());
        QCOMPARE(link.shownText(), link.text());
        link.resize(link.sizeHint().width() / 2, link.height());
        // At half the width the text is cut and ends in an ellipsis. text() keeps the whole path,
        // and just shownText() is shortened.
        QVERIFY(link.shownText().endsWith(QChar(0x2026)));
        QVERIFY(link.fontMetrics().horizontalAdvance(link.shownText()) <= link.width());
        QCOMPARE(link.text(), QStringLiteral("docs/architecture/overview.md"));
    }

    void spinner_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("stroke");
        // The three cases fit a stroke of a ninth of the size with a floor of 1.4: 12 / 9 = 1.33
        // is raised to 1.4, 18 / 9 gives 2 and 36 / 9 gives 4.
        QTest::newRow("12 keeps the minimum stroke") << 12 << 1.4;
        QTest::newRow("18 draws 2") << 18 << 2.0;
        QTest::newRow("36 draws 4") << 36 << 4.0;
    }

    void spinner()
    {
        QFETCH(int, size);
        QFETCH(qreal, stroke);
        Spinner spinner(m_styles.spinner, size);
        QCOMPARE(spinner.size(), QSize(size, size));
        QCOMPARE(spinner.strokeWidth(), stroke);
        QCOMPARE(spinner.accessibleName(), QStringLiteral("Working"));
    }

    void spinnerTurnsOnlyWhileShown()
    {
        Spinner spinner(m_styles.spinner, 18);
        // A spinner that isn't shown must not keep a timer busy, so turning starts with show() and
        // ends with hide().
        QVERIFY(!spinner.isTurning());
        spinner.show();
        QVERIFY(spinner.isTurning());
        const qreal start = spinner.angle();
        QTRY_VERIFY(spinner.angle() != start);
        spinner.hide();
        QVERIFY(!spinner.isTurning());
    }

    // A row's button that takes its row away hands focus on; the page must not jump to
    // wherever the next focusable widget sits. Tab still brings the next one into view.
    void wrappedHeightFollowsTextFontAndMargins()
    {
        // Heights are kept by width; each change that moves the lines must show.
        ElidingLabel label(QStringLiteral("one two three four five six seven eight nine ten"));
        label.setWrapping();
        // At 2000 the whole text fits on one line, which gives the height of a single line to
        // compare with.
        const int oneLine = label.heightForWidth(2000);
        const int narrow = label.heightForWidth(60);
        QVERIFY(narrow > oneLine);
        // Asking twice for the same width must give the same answer, whether it is worked out or
        // remembered.
        QCOMPARE(label.heightForWidth(60), narrow);
        label.setText(QStringLiteral("one"));
        // The width is the same as before and just the text is new. A remembered height that isn't
        // dropped with the text would still be the tall one.
        QCOMPARE(label.heightForWidth(60), oneLine);
        label.setText(QStringLiteral("one two three four five six seven eight nine ten"));
        QCOMPARE(label.heightForWidth(60), narrow);
        QFont bigger = label.font();
        bigger.setPointSizeF(bigger.pointSizeF() * 2);
        label.setFont(bigger);
        QVERIFY(label.heightForWidth(60) > narrow);
        // A default QFont takes back the doubled size, so what follows depends on the margins
        // alone.
        label.setFont(QFont());
        label.setContentsMargins(0, 10, 0, 10);
        // The expected height is worked out apart from the label: the wrapped text in a box 60
        // wide and practically without a bottom, plus the margins of 10 above and 10 below.
        QCOMPARE(label.heightForWidth(60), QFontMetrics(label.font()).boundingRect(QRect(0, 0, 60, 1 << 20), Qt::TextWordWrap, label.text()).height() + 20);
    }

    void wrappedLinesStandTheirGapApart()
    {
        ElidingLabel label(QStringLiteral("one two three four five six seven eight nine ten"));
        label.setWrapping();
        const int oneLine = label.heightForWidth(2000);
        const int narrow = label.heightForWidth(60);
        QTextLayout layout;
        // Breaks the same text at the same width to learn the number of lines, which depends on
        // the font of the machine.
        breakLines(layout, label.text(), label.font(), Qt::AlignLeft, 60);
        // More than two lines are needed for the limit of two further down to cut something off.
        QVERIFY(layout.lineCount() > 2);
        label.setLineGap(3);
        // Between the lines only: one line is as high as it was.
        QCOMPARE(label.heightForWidth(2000), oneLine);
        // A gap stands between neighbouring lines, so there is one fewer than there are lines:
        // four lines would add 3 * 3 = 9.
        QCOMPARE(label.heightForWidth(60), narrow + 3 * (layout.lineCount() - 1));
        // At most two lines: two lines and one gap.
        label.setWrapping(2);
        QCOMPARE(label.heightForWidth(60), int(std::ceil(2 * label.fontMetrics().lineSpacing() + 3.0)));
    }

    void steadyScrollAreaKeepsItsPlaceWhenTheFocusedWidgetGoes()
    {
        SteadyScrollArea area;
        area.resize(300, 200);
        auto *page = new QWidget;
        auto *column = new QVBoxLayout(page);
        auto *gone = new QPushButton(QStringLiteral("Approve"));
        auto *filler = new QWidget;
        // Far taller than the 200 pixel area, so the button below it is out of sight and focusing
        // it with a normal scroll would move the page.
        filler->setFixedHeight(1500);
        auto *far = new QPushButton(QStringLiteral("Far"));
        column->addWidget(gone);
        column->addWidget(filler);
        column->addWidget(far);
        area.setWidget(page);
        area.setWidgetResizable(true);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        area.activateWindow();
        gone->setFocus();
        QTRY_VERIFY(gone->hasFocus());

        // Hiding the focused button makes Qt pass the focus to the next widget in the tab order,
        // which is the one at the bottom. The scroll position must stay at 0 all the same.
        gone->hide();
        QCOMPARE(area.verticalScrollBar()->value(), 0);

        gone->show();
        gone->setFocus();
        // The other half of the rule: when the user moves the focus with Tab, the page has to
        // scroll to it.
        QTest::keyClick(gone, Qt::Key_Tab);
        QTRY_VERIFY(far->hasFocus());
        QVERIFY(area.verticalScrollBar()->value() > 0);
    }

    void skeleton()
    {
        Skeleton fixed(m_styles.skeleton, 240, 26, 7);
        QCOMPARE(fixed.minimumWidth(), 240);
        QCOMPARE(fixed.maximumWidth(), 240);
        QCOMPARE(fixed.accessibleName(), QStringLiteral("Loading"));
        // A width of 0 means no fixed width, and the block takes what its layout gives it.
        Skeleton free(m_styles.skeleton, 0, 11, 6);
        QCOMPARE(free.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        free.show();
        QVERIFY(free.isPulsing());
        // Waits for the opacity to drop, which proves that the animation moves and wasn't merely
        // started.
        QTRY_VERIFY(free.opacity() < 0.9);
    }

    void pageSkeletonIsACentredColumn_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("column");
        // The column is at most 1080 wide and centred: (1400 - 1080) / 2 = 160. At 900 there is no
        // room to spare, so it takes the whole width from 0.
        QTest::newRow("wide window") << 1400 << QRect(160, 0, 1080, 700);
        QTest::newRow("narrow window") << 900 << QRect(0, 0, 900, 700);
    }

    void pageSkeletonIsACentredColumn()
    {
        QFETCH(int, width);
        QFETCH(QRect, column);
        PageSkeleton page(m_styles.pageSkeleton);
        page.resize(width, 700);
        page.show();
        QCOMPARE(page.column()->geometry(), column);
        const QList<Skeleton *> blocks = page.findChildren<Skeleton *>();
        // Fourteen blocks; a change to the skeleton's layout has to be matched here.
        QCOMPARE(blocks.size(), 2 + 4 + 2 * 4);
        // The title block at the leading edge inside the padding.
        QCOMPARE(blocks.first()->geometry(), QRect(32, 28, 240, 26));
    }

    // A click sends the request and makes the view busy by itself, but it leaves that state only
    // when its owner calls setBusy(false). Between the two the button is disabled, which is why
    // the second click adds nothing to the count.
    void loadFailedRetriesOnceAtATime()
    {
        LoadFailed failed(m_styles.state, QStringLiteral("Couldn't load the project"),
                          QStringLiteral("<b>Server</b> said no"));
        failed.resize(600, 400);
        failed.show();
        QCOMPARE(failed.title(), QStringLiteral("Couldn't load the project"));
        // Error texts from servers are shown as they are, never as markup.
        const QList<QLabel *> labels = failed.findChildren<QLabel *>();
        QCOMPARE(labels.size(), 2);
        for (const QLabel *label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(failed.error(), QStringLiteral("<b>Server</b> said no"));
        QCOMPARE(failed.retryButton()->text(), QStringLiteral("Try again"));

        QSignalSpy retries(&failed, &LoadFailed::retryRequested);
        QTest::mouseClick(failed.retryButton(), Qt::LeftButton);
        QCOMPARE(retries.count(), 1);
        QVERIFY(failed.isBusy());
        QVERIFY(!failed.retryButton()->isEnabled());
        QVERIFY(failed.retryButton()->findChild<Spinner *>()->isVisible());
        QTest::mouseClick(failed.retryButton(), Qt::LeftButton);
        QCOMPARE(retries.count(), 1);

        // The error can be replaced while the view is still busy, before the button is given back.
        failed.setError(QStringLiteral("Still offline"));
        failed.setBusy(false);
        QVERIFY(failed.retryButton()->isEnabled());
        QVERIFY(!failed.retryButton()->findChild<Spinner *>()->isVisible());
        QTest::mouseClick(failed.retryButton(), Qt::LeftButton);
        QCOMPARE(retries.count(), 2);
    }

    void accountLoading()
    {
        AccountLoading view(m_styles.state);
        view.resize(600, 400);
        view.show();
        QSignalSpy retries(&view, &AccountLoading::retryRequested);

        // The first argument says whether a load is running, the second is the last error, empty
        // if there is none. A running load wins over an error.
        view.setState(true, QString());
        QVERIFY(!view.showsFailure());
        QCOMPARE(view.waitingLabel()->text(), QStringLiteral("Loading your workspaces…"));
        QVERIFY(view.waitingLabel()->isVisible());

        view.setState(false, QStringLiteral("The network connection was lost."));
        QVERIFY(view.showsFailure());
        QCOMPARE(view.failure()->title(), QStringLiteral("Couldn't load your workspaces"));
        QCOMPARE(view.failure()->error(), QStringLiteral("The network connection was lost."));

        QTest::mouseClick(view.failure()->retryButton(), Qt::LeftButton);
        QCOMPARE(retries.count(), 1);
        // An error while a reload runs shows the waiting state.
        view.setState(true, QStringLiteral("The network connection was lost."));
        QVERIFY(!view.showsFailure());
        view.setState(false, QStringLiteral("Still lost."));
        // The click above had left the retry button waiting. A new failure must free it again, or
        // the user couldn't try a second time.
        QVERIFY(view.failure()->retryButton()->isEnabled());
    }

    // The small painters draw their style's colour in their own shape, and a new colour
    // shows at once.
    void dotAndRulePaintTheirColour()
    {
        Dot dot({Qt::red, 8});
        QCOMPARE(dot.size(), QSize(8, 8));
        // Clicks go through to whatever the dot decorates.
        QVERIFY(dot.testAttribute(Qt::WA_TransparentForMouseEvents));
        QImage image = dot.grab().toImage();
        QCOMPARE(image.pixelColor(4, 4), QColor(Qt::red));
        QVERIFY(image.pixelColor(0, 0) != QColor(Qt::red)); // round, not square
        dot.setColor(Qt::blue);
        QCOMPARE(dot.grab().toImage().pixelColor(4, 4), QColor(Qt::blue));

        QWidget column;
        auto *layout = new QVBoxLayout(&column);
        auto *rule = new Rule({Qt::green, 2});
        layout->addWidget(rule);
        column.resize(200, 40);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        QCOMPARE(rule->height(), 2);
        // The rule has no width of its own and takes the full width its layout offers.
        QCOMPARE(rule->width(), layout->contentsRect().width());
        image = rule->grab().toImage();
        // Both ends and the middle are read, on the lower of the two pixel rows, so a rule that is
        // too short or too thin fails.
        for (const int x : {0, rule->width() / 2, rule->width() - 1})
            QCOMPARE(image.pixelColor(x, 1), QColor(Qt::green));
    }

    // The rule covers the row's top line across its width and moves nothing.
    void ruleOverARow()
    {
        QWidget row;
        fillWhite(row);
        row.resize(120, 30);
        row.show();
        // With false the rule starts hidden, as the white pixel read before show() confirms.
        Rule *rule = Rule::over({Qt::red}, &row, false);
        auto *child = new QLabel(&row);
        child->setGeometry(0, 0, 120, 30);
        QCOMPARE(row.grab().toImage().pixelColor(60, 0), QColor(Qt::white));

        rule->show();
        // Resized after the rule exists: column 199 is red only if the rule follows its row's
        // width.
        row.resize(200, 30);
        const QImage image = row.grab().toImage();
        for (const int x : {0, 100, 199})
            QCOMPARE(image.pixelColor(x, 0), QColor(Qt::red));
        // The second pixel row stays white, so without a given thickness the rule is one pixel
        // high.
        QCOMPARE(image.pixelColor(100, 1), QColor(Qt::white));
        QCOMPARE(row.size(), QSize(200, 30));
        QCOMPARE(child->pos(), QPoint(0, 0));
        QVERIFY(rule->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // A painter given a theme's token takes the token's colour of each appearance.
    void themeColourFollowsTheAppearance()
    {
        DesktopAppearance desktop;
        Theme theme(&desktop);
        theme.setSetting(QStringLiteral("light"));
        Dot *dot = inThemeColor(new Dot({}), theme, Token::stGreen);
        // Takes ownership of the dot, which has no parent. Declared after the theme, it is
        // destroyed before it.
        std::unique_ptr<Dot> owned(dot);
        QCOMPARE(dot->color(), theme.styles().colors[Token::stGreen]);
        const QColor light = dot->color();
        theme.setSetting(QStringLiteral("dark"));
        QCOMPARE(dot->color(), theme.styles().colors[Token::stGreen]);
        // Makes sure that the token differs between the two appearances. With equal colours the
        // check above would pass even if the dot hadn't followed.
        QVERIFY(dot->color() != light);
    }

    void roundedFrame_data()
    {
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("border");
        QTest::addColumn<QColor>("inside");
        QTest::addColumn<QColor>("edge");
        // An invalid QColor means that this part isn't painted.
        const QColor none;
        const QColor white(Qt::white);
        QTest::newRow("fill and border") << QColor(Qt::blue) << QColor(Qt::red) << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("border alone shows what is under") << none << QColor(Qt::red) << white << QColor(Qt::red);
        QTest::newRow("fill alone reaches the edge") << QColor(Qt::blue) << none << QColor(Qt::blue) << QColor(Qt::blue);
    }

    void roundedFrame()
    {
        QFETCH(QColor, fill);
        QFETCH(QColor, border);
        QFETCH(QColor, inside);
        QFETCH(QColor, edge);
        QWidget back;
        fillWhite(back);
        back.resize(60, 40);
        auto *frame = new RoundedFrame({fill, border, 8}, &back);
        frame->setGeometry(back.rect());
        const QImage image = back.grab().toImage();
        // The middle of the frame, the middle of its top edge and its outermost corner, in this
        // order.
        QCOMPARE(image.pixelColor(30, 20), inside);
        QCOMPARE(image.pixelColor(30, 0), edge);
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white)); // the corner is round
    }

    void returnSends_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("sends");
        QTest::addColumn<QString>("text");
        // Counts blocks, which the text alone can't show. QPlainTextEdit's own Shift+Return puts
        // in a line separator that toPlainText() also returns as "\n" but that stays within one
        // block, so "draft\n" with a count of 2 asks for a real new block.
        QTest::addColumn<int>("lines");
        QTest::newRow("Return sends") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1 << "draft" << 1;
        // The Enter key of the number pad arrives with KeypadModifier, which must not count as a
        // modifier that breaks the line.
        QTest::newRow("Enter sends") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1 << "draft" << 1;
        QTest::newRow("Shift+Return breaks the line")
            << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << "draft\n" << 2;
        QTest::newRow("Shift+Enter breaks the line")
            << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier) << 0 << "draft\n" << 2;
        QTest::newRow("other keys type") << int(Qt::Key_X) << Qt::KeyboardModifiers() << 0 << "draftx" << 1;
    }

    void returnSends()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, sends);
        QFETCH(QString, text);
        QFETCH(int, lines);
        QPlainTextEdit field;
        field.setPlainText(QStringLiteral("draft"));
        // setPlainText() leaves the cursor at the start, where a typed x would give "xdraft".
        field.moveCursor(QTextCursor::End);
        auto *returnSends = new ReturnSends(&field);
        // The field owns the helper, so nobody has to delete it.
        QCOMPARE(returnSends->parent(), &field);
        QSignalSpy sent(returnSends, &ReturnSends::sendRequested);
        QTest::keyClick(&field, Qt::Key(key), modifiers);
        QCOMPARE(sent.count(), sends);
        QCOMPARE(field.toPlainText(), text);
        // A line of its own, as the fields that grow count their lines.
        QCOMPARE(field.blockCount(), lines);
    }

    // One symbol for every label that shows one: its size, and a column when asked.
    void symbolLabel_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<Qt::Alignment>("alignment");
        QTest::newRow("as wide as the symbol") << 0 << Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
        QTest::newRow("centred in a column") << 28 << Qt::Alignment(Qt::AlignCenter);
    }

    void symbolLabel()
    {
        QFETCH(int, frame);
        QFETCH(Qt::Alignment, alignment);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function. The label gets no parent, so the unique_ptr may own it.
        std::unique_ptr<QLabel> label(::symbolLabel(QStringLiteral("checkmark"), Qt::red, 12, nullptr, frame));
        // On a screen with a higher pixel ratio the pixmap holds more pixels than 12 by 12, so the
        // size is compared in device-independent units.
        QCOMPARE(label->pixmap().deviceIndependentSize().toSize(), QSize(12, 12));
        QCOMPARE(label->alignment(), alignment);
        QVERIFY(label->testAttribute(Qt::WA_TransparentForMouseEvents));
        if (frame > 0)
            QCOMPARE(label->maximumWidth(), frame);
    }

private:
    // One set for the whole class, which the tests read without changing. Tests that need another
    // look copy a style first.
    Styles m_styles = Styles::build(Appearance::light);
    QNetworkAccessManager m_network;
    // Is given the address of m_network, so it has to be declared after it; members are built in
    // this order and destroyed in reverse. The tests pass it to tiles and avatars that have no
    // picture to load.
    ImageCache m_images{&m_network};
};

// The controls are widgets and need the QApplication this macro makes. The moc output follows
// because the class is declared in this .cpp file.
QTEST_MAIN(TestControls)
#include "tst_controls.moc"
