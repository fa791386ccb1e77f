/*
 * Checks the colour tokens, the choice between light and dark, the bundled fonts and symbols, and
 * the short wording for how long ago something was. The theme tests put a word in the settings and
 * a preference on a fake desktop, build a Theme from both, and then read the application palette
 * and the theme's styles. The settings store and the application palette are shared by the whole
 * process. The store is therefore moved to a temporary folder once and emptied before each test,
 * and a test must write its setting before it builds the Theme that reads it.
 */
#include "views/theme/fonts.h"
#include "views/theme/styles.h"
#include "views/theme/tokens.h"
#include "core/text/date_ago.h"
#include "views/theme/desktop_appearance.h"
#include "views/theme/icon.h"
#include "views/theme/symbol_weight.h"
#include "views/theme/theme.h"
#include "views/controls/theme_picker.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

using Color::Token;

namespace {

// A desktop whose preference the test sets.
class FakeDesktop : public DesktopAppearance
{
public:
    using DesktopAppearance::setAppearance;
};

// Leaves out the alpha, so tests that care about opacity compare it separately. QColor gives small
// letters; the tables use capitals.
QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb).toUpper();
}

} // namespace

class TestTheme : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before the other slots. A default QSettings finds its store through the path and
    // the two names, so they have to be set before the first one is made.
    void initTestCase()
    {
        QVERIFY(m_settings.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
        QCoreApplication::setOrganizationName(QStringLiteral("VantolyTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_theme"));
    }

    // Runs before each test and each table row. Without it a "theme" stored by one row would still
    // be there for the row that expects none.
    void init() { QSettings().clear(); }

    void tokens_data()
    {
        QTest::addColumn<Token>("token");
        QTest::addColumn<QString>("light");
        QTest::addColumn<QString>("dark");
        // The brand colour and the colour on it are the same in both appearances; brandText is the
        // one of the three that changes, to a dark green on light.
        QTest::newRow("brand") << Token::brand << "#D4FF3F" << "#D4FF3F";
        QTest::newRow("onBrand") << Token::onBrand << "#0A0A0A" << "#0A0A0A";
        QTest::newRow("brandText") << Token::brandText << "#4B6400" << "#D4FF3F";
        QTest::newRow("bg") << Token::bg << "#FFFFFF" << "#0B0B0D";
        QTest::newRow("side") << Token::side << "#F7F7F5" << "#0F0F12";
        QTest::newRow("panel") << Token::panel << "#FFFFFF" << "#141417";
        QTest::newRow("hover") << Token::hover << "#EFEFEC" << "#1A1A1E";
        QTest::newRow("active") << Token::active << "#E6E6E1" << "#232329";
        QTest::newRow("line") << Token::line << "#E8E8E4" << "#1F1F24";
        QTest::newRow("lineStrong") << Token::lineStrong << "#D6D6D0" << "#2B2B31";
        QTest::newRow("ink") << Token::ink << "#111113" << "#EDEDEF";
        QTest::newRow("text2") << Token::text2 << "#55555D" << "#A9A9B1";
        QTest::newRow("muted") << Token::muted << "#6E6E76" << "#8B8B94";
        QTest::newRow("stBlue") << Token::stBlue << "#2F6FE0" << "#5B93F0";
        QTest::newRow("stRed") << Token::stRed << "#D93D42" << "#E5484D";
        QTest::newRow("stViolet") << Token::stViolet << "#7E4FD9" << "#9C7AF0";
        QTest::newRow("stGreen") << Token::stGreen << "#23874F" << "#3FAE6E";
        QTest::newRow("stAmber") << Token::stAmber << "#9A6516" << "#E0A21B";
        QTest::newRow("stTeal") << Token::stTeal << "#007A80" << "#16AAB0";
        QTest::newRow("stPink") << Token::stPink << "#C23C7E" << "#E06BA4";
    }

    void tokens()
    {
        QFETCH(Token, token);
        QFETCH(QString, light);
        QFETCH(QString, dark);
        const QColor lightColor = Tokens(Appearance::light)[token];
        const QColor darkColor = Tokens(Appearance::dark)[token];
        QCOMPARE(hex(lightColor), light);
        QCOMPARE(hex(darkColor), dark);
        // hex() does not show the alpha, so a translucent token would pass the comparisons above.
        QCOMPARE(lightColor.alpha(), 255);
        QCOMPARE(darkColor.alpha(), 255);
    }

    void brandSoftIsTheOneTranslucentToken()
    {
        const QColor light = Tokens(Appearance::light)[Token::brandSoft];
        const QColor dark = Tokens(Appearance::dark)[Token::brandSoft];
        QCOMPARE(hex(light), QStringLiteral("#96BE00"));
        // Compared in whole percent because a stored alpha is rounded: 0.12 kept in 8 bits is 31
        // of 255, or 0.1216, which still gives 12.
        QCOMPARE(qRound(light.alphaF() * 100), 12);
        QCOMPARE(hex(dark), QStringLiteral("#D4FF3F"));
        QCOMPARE(qRound(dark.alphaF() * 100), 8);
    }

    void rgbIgnoresTheTopByte()
    {
        // The top byte is where a QRgb holds its alpha. Here FF and 00 there give the same colour,
        // and the next line shows that it is opaque even with 00.
        QCOMPARE(Color::rgb(0xFF2F6FE0), Color::rgb(0x2F6FE0));
        QCOMPARE(Color::rgb(0x2F6FE0), QColor(0x2F, 0x6F, 0xE0));
    }

    void storedToken_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Token>("expected");
        // The "bg-" is removed and so is the part from the slash on, which leaves "st-blue".
        QTest::newRow("prefix and opacity suffix") << "bg-st-blue/20" << Token::stBlue;
        QTest::newRow("bare status name") << "st-teal" << Token::stTeal;
        // A slash at the start does not end the name: the word after it still counts.
        QTest::newRow("leading slash") << "/st-red" << Token::stRed;
        QTest::newRow("prefix twice") << "bg-bg-st-pink" << Token::stPink;
        // The "bg-" is removed wherever it stands, not just at the start, so this becomes
        // "st-green".
        QTest::newRow("prefix in the middle") << "st-bg-green" << Token::stGreen;
        QTest::newRow("violet") << "st-violet" << Token::stViolet;
        QTest::newRow("amber with suffix") << "st-amber/50/x" << Token::stAmber;
        // Brand is also the answer for unknown words, so this row and the next hold whether the
        // name is matched or not.
        QTest::newRow("new project's colour") << "bg-brand" << Token::brand;
        QTest::newRow("brand") << "brand" << Token::brand;
        QTest::newRow("empty") << "" << Token::brand;
        QTest::newRow("lone slash") << "/" << Token::brand;
        // Nothing is forgiven here: another case or a trailing space makes the name unknown, and
        // it falls back to brand.
        QTest::newRow("other case") << "st-Blue" << Token::brand;
        QTest::newRow("trailing space") << "st-blue " << Token::brand;
        QTest::newRow("unknown word") << "purple" << Token::brand;
    }

    void storedToken()
    {
        QFETCH(QString, stored);
        QFETCH(Token, expected);
        QCOMPARE(Color::token(stored), expected);
    }

    void settingChoosesThePalette_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<Appearance>("desktop");
        QTest::addColumn<QString>("window");
        QTest::newRow("light on a dark desktop") << "light" << Appearance::dark << "#FFFFFF";
        QTest::newRow("dark on a light desktop") << "dark" << Appearance::light << "#0B0B0D";
        QTest::newRow("system follows dark") << "system" << Appearance::dark << "#0B0B0D";
        QTest::newRow("system follows light") << "system" << Appearance::light << "#FFFFFF";
        QTest::newRow("capitalised counts as system") << "Dark" << Appearance::light << "#FFFFFF";
        // A null string tells the test to store nothing at all, which is not the same as storing
        // an empty word.
        QTest::newRow("absent counts as system") << QString() << Appearance::dark << "#0B0B0D";
    }

    void settingChoosesThePalette()
    {
        QFETCH(QString, stored);
        QFETCH(Appearance, desktop);
        QFETCH(QString, window);
        if (!stored.isNull())
            QSettings().setValue(QStringLiteral("theme"), stored);
        FakeDesktop fake;
        // Set before the Theme is built, so the constructor itself has to pick up the desktop's
        // preference.
        fake.setAppearance(desktop);
        Theme theme(&fake);
        // The stored word comes back as it is, even when it is not a known choice: "Dark" is still
        // "Dark" here, while on a light desktop the window turns out #FFFFFF.
        QCOMPARE(theme.setting(), stored.isNull() ? QStringLiteral("system") : stored);
        // The application palette and the theme's own styles have to agree, so the same expected
        // colour is checked in both.
        QCOMPARE(hex(QApplication::palette().color(QPalette::Window)), window);
        QCOMPARE(hex(theme.styles().colors[Token::bg]), window);
        QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
    }

    void changingTheSettingStoresAndRepaints()
    {
        FakeDesktop fake;
        Theme theme(&fake);
        // Both references are taken before the first change and read after later ones, so the
        // Theme has to update its styles in place and not replace them.
        const Styles &styles = theme.styles();
        const PushButtonStyle &lime = styles.lime;
        QSignalSpy settings(&theme, &Theme::settingChanged);
        QSignalSpy appearances(&theme, &Theme::appearanceChanged);

        theme.setSetting(QStringLiteral("dark"));
        QCOMPARE(QSettings().value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(settings.count(), 1);
        // One change shows that the theme began light: nothing is stored, and a new fake desktop
        // counts as light.
        QCOMPARE(appearances.count(), 1);
        QCOMPARE(hex(QApplication::palette().color(QPalette::WindowText)), QStringLiteral("#EDEDEF"));
        // References into the styles stay valid and see the new colours.
        QCOMPARE(&theme.styles().lime, &lime);
        // The focus ring has the value of brandText: #D4FF3F in dark, and #4B6400 in light at the
        // end of the test.
        QCOMPARE(hex(lime.focusRing), QStringLiteral("#D4FF3F"));

        // The same choice again is written again (another instance may have stored
        // another one), but changes nothing here.
        QSettings().setValue(QStringLiteral("theme"), QStringLiteral("light"));
        // The theme already holds "dark", so a shortcut that returns early on an equal value would
        // leave "light" in the store.
        theme.setSetting(QStringLiteral("dark"));
        QCOMPARE(QSettings().value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(settings.count(), 1);

        // "system" on a light desktop: back to light; desktop changes now follow.
        theme.setSetting(QStringLiteral("system"));
        QCOMPARE(theme.appearance(), Appearance::light);
        fake.setAppearance(Appearance::dark);
        QCOMPARE(theme.appearance(), Appearance::dark);
        // Three changes so far: to dark by choice, to light with "system", and to dark with the
        // desktop.
        QCOMPARE(appearances.count(), 3);

        // A fixed choice ignores the desktop.
        theme.setSetting(QStringLiteral("light"));
        // The desktop is still dark from above, so it goes to light first; that makes the step
        // back to dark a real change.
        fake.setAppearance(Appearance::light);
        fake.setAppearance(Appearance::dark);
        QCOMPARE(theme.appearance(), Appearance::light);
        QCOMPARE(hex(lime.focusRing), QStringLiteral("#4B6400"));
    }

    void desktopColorScheme_data()
    {
        QTest::addColumn<uint>("scheme");
        QTest::addColumn<int>("expected"); // -1: no preference
        QTest::newRow("no preference") << 0u << -1;
        QTest::newRow("prefers dark") << 1u << int(Appearance::dark);
        QTest::newRow("prefers light") << 2u << int(Appearance::light);
        QTest::newRow("unknown value") << 7u << -1;
    }

    void desktopColorScheme()
    {
        QFETCH(uint, scheme);
        QFETCH(int, expected);
        const std::optional<Appearance> appearance = PortalAppearance::fromColorScheme(scheme);
        // The optional is flattened to an int to fit the table, with -1 for no value.
        QCOMPARE(appearance ? int(*appearance) : -1, expected);
    }

    void desktopPaletteFallback()
    {
        // A round trip: a palette built from the tokens of one appearance has to be recognised as
        // that appearance.
        QCOMPARE(PortalAppearance::fromPalette(paletteFor(Tokens(Appearance::dark))), Appearance::dark);
        QCOMPARE(PortalAppearance::fromPalette(paletteFor(Tokens(Appearance::light))), Appearance::light);
    }

    void pickerShowsAndStoresTheChoice()
    {
        // The capital makes this none of the three choices. The theme treats it as "system", but
        // the picker must not mark "Match system" for it.
        QSettings().setValue(QStringLiteral("theme"), QStringLiteral("Dark"));
        FakeDesktop fake;
        Theme theme(&fake);
        ThemePicker picker(&theme);
        QCOMPARE(picker.title(), QStringLiteral("Theme"));
        QStringList texts;
        for (const QAction *action : picker.actions())
            texts.append(action->text());
        QCOMPARE(texts, (QStringList{"Match system", "Light", "Dark"}));
        // A stored value that is none of the three marks nothing.
        for (const QAction *action : picker.actions())
            QVERIFY(!action->isChecked());

        // The index relies on the order checked above: 0 is "Match system" and 2 is "Dark". The
        // trigger has to reach the store, the theme and the check marks.
        picker.actions().at(2)->trigger();
        QCOMPARE(QSettings().value(QStringLiteral("theme")).toString(), QStringLiteral("dark"));
        QCOMPARE(theme.appearance(), Appearance::dark);
        QVERIFY(picker.actions().at(2)->isChecked());
        QVERIFY(!picker.actions().at(0)->isChecked());

        // Picking the checked item again keeps it checked.
        picker.actions().at(2)->trigger();
        // A checkable action on its own switches off when it is triggered a second time.
        QVERIFY(picker.actions().at(2)->isChecked());

        // A change made elsewhere shows in the menu.
        theme.setSetting(QStringLiteral("system"));
        // The theme was changed directly and not through the picker, so the picker has to follow
        // the theme's state.
        QVERIFY(picker.actions().at(0)->isChecked());
        // The menu action is the entry that stands for the picker when it sits inside another
        // menu.
        QVERIFY(!picker.menuAction()->icon().isNull());
    }

    void bundledFontsAndIcons()
    {
        // Comes first because the font database can list a bundled family only after it is
        // registered.
        QVERIFY(Fonts::registerBundled());
        QVERIFY(QFontDatabase::families().contains(QStringLiteral("Instrument Serif")));
        QVERIFY(QFontDatabase::styles(QStringLiteral("Instrument Serif")).contains(QStringLiteral("Italic")));
        // The ship button's box and the admin mark's shield too.
        for (const char *name : {"desktopcomputer", "sun.max", "moon", "shippingbox", "checkmark.shield"})
            QVERIFY2(!Icon::symbol(QString::fromLatin1(name), Qt::black, 16).isNull(), name);
        // An unknown name gives a null icon, so a caller can tell that the symbol does not exist.
        QVERIFY(Icon::symbol(QStringLiteral("no.such.symbol"), Qt::black, 16).isNull());
    }

    void heavierSymbolsDrawMoreInk()
    {
        // The set's strokes thicken with the weight, so a small check mark stays legible.
        const auto ink = [](Icon::Weight weight) {
            // Ink is the sum of the alpha values: a fully covered pixel adds 255, and a half
            // covered one at a soft edge about 128. The loops use the image's own size, which can
            // be more than 9 by 9 on a screen with a higher pixel ratio.
            const QImage image = Icon::symbol(QStringLiteral("checkmark"), Qt::black, 9, weight).pixmap(9, 9).toImage();
            qint64 sum = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    sum += qAlpha(image.pixel(x, y));
            }
            return sum;
        };
        // Listed from light to heavy; the loop compares each weight with the one before it, so the
        // order matters.
        const QList<Icon::Weight> weights{Icon::Weight::regular, Icon::Weight::medium, Icon::Weight::semibold,
                                          Icon::Weight::bold,    Icon::Weight::heavy,  Icon::Weight::black};
        for (qsizetype i = 1; i < weights.size(); ++i)
            QVERIFY2(ink(weights[i]) > ink(weights[i - 1]), qPrintable(QString::number(i)));
        // The loop would accept a gain of a single step of alpha. This asks for a clear spread
        // between the two ends.
        QVERIFY(ink(Icon::Weight::black) > 1.8 * ink(Icon::Weight::regular));
        // Equal cache keys mean that both calls give the same shared icon, not two that look
        // alike. It also pins regular as the default weight.
        QCOMPARE(Icon::symbol(QStringLiteral("checkmark"), Qt::black, 9).cacheKey(),
                 Icon::symbol(QStringLiteral("checkmark"), Qt::black, 9, Icon::Weight::regular).cacheKey());
    }

    void ago_data()
    {
        QTest::addColumn<qint64>("ageMs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("59.9 seconds") << qint64(59'900) << "now";
        QTest::newRow("one minute") << qint64(60'000) << "1m";
        // Ages are cut down to whole units, not rounded: 330,000 ms is 5.5 minutes and reads "5m".
        // In the same way 3599 seconds is 59m and not yet an hour.
        QTest::newRow("five and a half minutes") << qint64(330'000) << "5m";
        QTest::newRow("3599 seconds") << qint64(3'599'000) << "59m";
        QTest::newRow("one hour") << qint64(3'600'000) << "1h";
        QTest::newRow("a second under a day") << qint64(86'399'000) << "23h";
        QTest::newRow("one day") << qint64(86'400'000) << "1d";
        QTest::newRow("a second under a week") << qint64(604'799'000) << "6d";
        // From seven full days on, the date takes the place of the age: 12 March less 7 days is 5
        // March.
        QTest::newRow("a week") << qint64(604'800'000) << "Mar 5";
        // A time ahead of now, such as one from a clock that runs fast, has a negative age and
        // reads "now".
        QTest::newRow("an hour in the future") << qint64(-3'600'000) << "now";
    }

    void ago()
    {
        QFETCH(qint64, ageMs);
        QFETCH(QString, expected);
        // A fixed local time in mid-morning, so a clock change within the week moves the result by
        // an hour but not to another day.
        const QDateTime now(QDate(2025, 3, 12), QTime(10, 0));
        // The present and the locale are passed in, so the result depends on neither the real
        // clock nor the machine's language.
        QCOMPARE(Date::ago(now.addMSecs(-ageMs), now, QLocale(QLocale::English, QLocale::UnitedStates)), expected);
    }

    void agoOlderDatesFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        // Without a chosen language (C, POSIX) the month leads, as in English.
        QTest::newRow("C") << QLocale::c() << "Nov 6";
        QTest::newRow("US English") << QLocale(QLocale::English, QLocale::UnitedStates) << "Nov 6";
        QTest::newRow("British English") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "6 Nov";
        // The dot belongs to the locale's short month name, so it appears only where the locale
        // data has it.
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << "6 Nov.";
    }

    void agoOlderDatesFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2025, 3, 12), QTime(10, 0));
        // About four months back and in the year before, yet the expected texts carry no year.
        const QDateTime old(QDate(2024, 11, 6), QTime(9, 0));
        QCOMPARE(Date::ago(old, now, locale), expected);
    }

private:
    // Holds the settings file for the whole run; the folder is removed when the test object is
    // destroyed.
    QTemporaryDir m_settings;
};

// Makes the QApplication whose palette and style the Theme sets, before initTestCase() runs.
QTEST_MAIN(TestTheme)
#include "tst_theme.moc"
