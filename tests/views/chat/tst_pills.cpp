/*
 * Checks a set of answer pills without a server: what a click reports, when a pill moves to the
 * next line, how one too long for a line wraps its own text, and how large the text is set. The
 * height of the pills depends on their width, so the tests size them through heightForWidth()
 * before showing them, and then read the geometry of the child buttons. Wrapping and text size run
 * over data rows, while the grabs save a picture of each appearance.
 */
#include "views/chat/chat_styles.h"
#include "views/chat/pill_button.h"
#include "views/chat/pills.h"
#include "views/theme/fonts.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

class TestPills : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pickingReportsTheOption();
    void wrapsWhenNarrow_data();
    void wrapsWhenNarrow();
    void longPillWrapsItsTextInTheLine();
    void grabBothAppearances();
    void textIsSetInPixels_data();
    void textIsSetInPixels();
};

void TestPills::pickingReportsTheOption()
{
    const PillStyle style = PillStyle::build(Appearance::light);
    Pills pills(style, {"Yes", "No"});
    pills.resize(300, pills.heightForWidth(300));
    pills.show();
    QSignalSpy answered(&pills, &Pills::answered);
    // The buttons come in the order they were created, which the test takes to be the order of the
    // options: index 1 is "No".
    const QList<PillButton *> buttons = pills.findChildren<PillButton *>();
    QCOMPARE(buttons.size(), 2);
    QTest::mouseClick(buttons.at(1), Qt::LeftButton);
    QCOMPARE(answered.size(), 1);
    QCOMPARE(answered.first().first().toString(), QStringLiteral("No"));
}

void TestPills::wrapsWhenNarrow_data()
{
    QTest::addColumn<int>("extra"); //!< width beyond what the three pills and their gaps take
    QTest::addColumn<int>("lines");

    QTest::newRow("exactly fits") << 0 << 1;
    QTest::newRow("one pixel short") << -1 << 2;
}

void TestPills::wrapsWhenNarrow()
{
    QFETCH(int, extra);
    QFETCH(int, lines);
    const PillStyle style = PillStyle::build(Appearance::light);
    Pills pills(style, {"Yes", "No", "Not sure"});
    // Three pills have two gaps between them. With a spacing of 6 and pills 40, 36 and 70 wide
    // this comes to 12 + 146 = 158: at 158 they share a line, at 157 the last one moves down.
    int needed = 2 * style.spacing;
    for (const PillButton *pill : pills.findChildren<PillButton *>())
        needed += pill->sizeHint().width();
    const int width = needed + extra;
    pills.resize(width, pills.heightForWidth(width));
    pills.show();
    // Pills of one line share their y, and a set keeps each value once, so its size is the number
    // of lines.
    QSet<int> tops;
    for (const PillButton *pill : pills.findChildren<PillButton *>())
        tops.insert(pill->y());
    QCOMPARE(tops.size(), lines);
}

void TestPills::longPillWrapsItsTextInTheLine()
{
    const PillStyle style = PillStyle::build(Appearance::light);
    const QString longOption = QString("A rather long answer that will not fit on one line ").repeated(3).trimmed();
    Pills pills(style, {"Yes", longOption});
    pills.resize(200, pills.heightForWidth(200));
    pills.show();
    PillButton *pill = pills.findChildren<PillButton *>().at(1);
    // The pill is held to the width of the whole widget instead of running past it.
    QCOMPARE(pill->width(), 200);
    // A single-line pill serves as the measure, so the check holds for any font: more than twice
    // its height means that the text itself has wrapped.
    QVERIFY(pill->height() > PillButton(style, "Yes").sizeHint().height() * 2);
    QVERIFY(pill->y() > 0); // a line of its own
}

void TestPills::grabBothAppearances()
{
    const QString folder = QStringLiteral("/work/grabs/i18-chat");
    if (!QDir().mkpath(folder))
        QSKIP("No folder for the grabs.");
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const PillStyle style = PillStyle::build(appearance);
        QWidget frame;
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, Tokens(appearance)[Color::Token::side]);
        frame.setPalette(palette);
        // Declared after the frame, so it is destroyed first and takes itself off its parent. The
        // other way round the frame would delete an object on the stack.
        Pills pills(style, {"Yes", "No", "Only after the review"}, &frame);
        pills.setGeometry(12, 12, 260, pills.heightForWidth(260));
        // 12 on every side: 12 + 260 + 12 = 284 across, and 24 more than the pills in height.
        frame.resize(284, pills.height() + 24);
        frame.show();
        const QString name = appearance == Appearance::light ? "pills-light.png" : "pills-dark.png";
        QVERIFY(frame.grab().save(folder + u'/' + name));
    }
}

void TestPills::textIsSetInPixels_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qreal>("pixels");
    // 12.5 isn't a whole number, so QFont can't hold it as a pixel size, which is an int. Such a
    // font has to carry its size in points.
    QTest::newRow("pill") << PillStyle::build(Appearance::light).font << 12.5;
    QTest::newRow("attachment chip") << AttachmentChipStyle::build(Appearance::light).font << 13.0;
}

void TestPills::textIsSetInPixels()
{
    // As many pixels on a screen of any resolution: tst_pills_72dpi runs this on one of
    // 72 dots per inch, as a Mac's.
    QFETCH(QFont, font);
    QFETCH(qreal, pixels);
    const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    // pixelSize() is -1 for a font set in points, which is then converted. At 96 dots per inch
    // 9.375 points give 9.375 * 96 / 72 = 12.5 pixels; at 72 the points and the pixels are the
    // same number.
    QCOMPARE(font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72, pixels);
}

QTEST_MAIN(TestPills)
#include "tst_pills.moc"
