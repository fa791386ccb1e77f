/*
 * Checks the small widgets that show a story's status, progress and forecast, and the colours that
 * go with them. The tables pair a stored word or number with the label, colours or width expected
 * from it; the other tests build a widget, change it and compare its size, text or signals. The
 * widgets take their look from one light set of styles. Odd input is covered too: unknown words, a
 * wrong case, and shares below 0 or above 100.
 */
#include "core/planning/story_status.h"
#include "views/stories/forecast_pill.h"
#include "views/stories/progress_bar.h"
#include "views/stories/status_colors.h"
#include "views/stories/status_menu.h"
#include "views/stories/status_pill.h"
#include "views/theme/styles.h"

#include "../../support/tool_tips.h"

#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using Color::Token;

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself: it fills the table for the slot with the rest of the name, which then runs
// once for each row.
class TestStoryControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusLabelAndColor_data();
    void statusLabelAndColor();
    void pillShowsItsWholeLabel();
    void menuOffersTheFiveStatuses();
    void menuThatIsNotLiveIsThePill();
    void progressFill_data();
    void progressFill();
    void progressEasesToANewShare();
    void forecastPill_data();
    void forecastPill();
    void forecastPillKeepsItsWidth();

private:
    // Built once and const, so no test can change the look that the next one measures. It outlives
    // the widgets, which are locals of the tests.
    const Styles m_styles = Styles::build(Appearance::light);
};

void TestStoryControls::statusLabelAndColor_data()
{
    // QFETCH finds a column by its name and type, so a change here has to be made in
    // statusLabelAndColor() as well.
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::addColumn<Token>("color");
    QTest::newRow("ready") << "ready" << "Ready" << Token::stTeal;
    QTest::newRow("in progress") << "in_progress" << "In progress" << Token::stBlue;
    QTest::newRow("blocked") << "blocked" << "Blocked" << Token::stRed;
    QTest::newRow("in review") << "in_review" << "In review" << Token::stViolet;
    QTest::newRow("done") << "done" << "Done" << Token::stGreen;
    // The lookup minds the case: the capitalised word misses the known status and turns muted,
    // although its label reads the same.
    QTest::newRow("capitalised is unknown") << "Done" << "Done" << Token::muted;
    QTest::newRow("outside word") << "in_qa" << "In Qa" << Token::muted;
    // An unknown word makes its own label: underscores become spaces, and each part gets one
    // capital followed by small letters, so ready_for_QA reads "Ready For Qa". A known status
    // follows another rule, as the small p of "In progress" shows.
    QTest::newRow("mixed case") << "ready_for_QA" << "Ready For Qa" << Token::muted;
    QTest::newRow("empty") << "" << "" << Token::muted;
}

void TestStoryControls::statusLabelAndColor()
{
    QFETCH(QString, status);
    QFETCH(QString, label);
    QFETCH(Token, color);
    QCOMPARE(statusColor(status), color);
    StatusPill pill(m_styles.statusPill, status);
    QCOMPARE(pill.label(), label);
    QCOMPARE(pill.accessibleName(), label);
}

void TestStoryControls::pillShowsItsWholeLabel()
{
    StatusPill pill(m_styles.statusPill, QStringLiteral("ready"));
    const QFontMetrics metrics(m_styles.statusPill.font);
    QCOMPARE(pill.sizeHint().height(), 22);
    // A lower bound, not an exact width: the text plus 28 pixels (2 * 8 + 6 + 6).
    QVERIFY(pill.sizeHint().width() >= metrics.horizontalAdvance(QStringLiteral("Ready")) + 2 * 8 + 6 + 6);
    // A longer label makes a wider pill instead of a cut one.
    const int before = pill.sizeHint().width();
    // Not a known status, so the label is made from the word and comes out longer than "Ready".
    pill.setStatus(QStringLiteral("waiting_on_the_client"));
    QVERIFY(pill.sizeHint().width() > before);
    // With a fixed policy a layout keeps to the size hint and neither stretches the pill nor cuts
    // it.
    QCOMPARE(pill.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
}

void TestStoryControls::menuOffersTheFiveStatuses()
{
    StatusMenu menu(m_styles.statusPill);
    StoryMeta meta;
    meta.key = QStringLiteral("CHK-12");
    meta.status = QStringLiteral("in_review");
    // The first argument is the id that statusChosen reports back; the key in the meta is what the
    // tooltip shows.
    menu.setStory(QStringLiteral("file-12"), meta);
    menu.setLive(true);

    QCOMPARE(TestSupport::shownToolTip(menu), QStringLiteral("Status of CHK-12"));
    QCOMPARE(menu.focusPolicy(), Qt::StrongFocus);
    QStringList texts;
    for (QAction *action : menu.menu()->actions())
        texts.append(action->text());
    // The order counts as well as the words, because the trigger below picks its action by index.
    QCOMPARE(texts, (QStringList{"Ready", "In progress", "Blocked", "In review", "Done"}));
    // The face is wider than the pill by the chevron.
    StatusPill pill(m_styles.statusPill, meta.status);
    // The extra is 14 pixels, and the menu gets it only while it is live;
    // menuThatIsNotLiveIsThePill() expects the plain pill size.
    QCOMPARE(menu.sizeHint().width(), pill.sizeHint().width() + 6 + 8);

    // The spy has to exist before the trigger, since it records only what is emitted after it was
    // made.
    QSignalSpy chosen(&menu, &StatusMenu::statusChosen);
    menu.menu()->actions().at(2)->trigger();
    QCOMPARE(chosen.count(), 1);
    // The signal carries the stored word "blocked", not the label "Blocked". The count is compared
    // first because a failed QCOMPARE leaves the test, so constFirst() is not reached on an empty
    // list.
    QCOMPARE(chosen.constFirst(), (QVariantList{QStringLiteral("file-12"), QStringLiteral("blocked")}));

    // A key with markup stays text in the tooltip.
    meta.key = QStringLiteral("<b>X</b>-1");
    // setStory() alone has to refresh the tooltip; setLive() is not called again. Qt draws tooltip
    // text that looks like rich text as markup, which would swallow the tags.
    menu.setStory(QStringLiteral("file-12"), meta);
    QCOMPARE(TestSupport::shownToolTip(menu), QStringLiteral("Status of <b>X</b>-1"));
}

void TestStoryControls::menuThatIsNotLiveIsThePill()
{
    StatusMenu menu(m_styles.statusPill);
    StoryMeta meta;
    meta.key = QStringLiteral("CHK-3");
    meta.status = QStringLiteral("done");
    menu.setStory(QStringLiteral("file-3"), meta);
    // setLive() was not called, so this also pins that a new menu starts out not live.
    QVERIFY(!menu.isLive());
    QVERIFY(menu.toolTip().isEmpty());
    QCOMPARE(menu.focusPolicy(), Qt::NoFocus);
    QCOMPARE(menu.sizeHint(), StatusPill(m_styles.statusPill, meta.status).sizeHint());
    menu.show();
    QTest::mouseClick(&menu, Qt::LeftButton);
    QVERIFY(!menu.menu()->isVisible());
}

void TestStoryControls::progressFill_data()
{
    QTest::addColumn<int>("pct");
    QTest::addColumn<qreal>("fill");
    QTest::addColumn<QString>("spoken");
    // The fill is in pixels on a track 200 wide, so one percent is 2 pixels and 37 gives 74. The
    // fill stays within 0 and 200, while the spoken text keeps the real number.
    QTest::newRow("none") << 0 << 0.0 << "0%";
    QTest::newRow("below zero shows an empty track") << -5 << 0.0 << "-5%";
    QTest::newRow("part") << 37 << 74.0 << "37%";
    QTest::newRow("beyond full reads the real value") << 250 << 200.0 << "250%";
    QTest::newRow("words beside it tell the share") << 37 << 74.0 << "";
}

void TestStoryControls::progressFill()
{
    QFETCH(int, pct);
    QFETCH(qreal, fill);
    QFETCH(QString, spoken);
    ProgressBar bar(m_styles.progress, pct, 6);
    bar.resize(200, 6);
    // An empty text in the table stands for a bar that is told not to speak its value.
    if (spoken.isEmpty())
        bar.setSpoken(false);
    QCOMPARE(bar.height(), 6);
    QCOMPARE(bar.fillWidth(), fill);
    QCOMPARE(bar.accessibleName(), spoken);
    // A new value is named too, or stays unnamed.
    bar.setPct(pct + 1);
    // For the row with -5 the new name is "-4%". A bar that does not speak must keep its empty
    // name through setPct().
    QCOMPARE(bar.accessibleName(), spoken.isEmpty() ? QString() : QStringLiteral("%1%").arg(pct + 1));
}

// With easing, a new share grows from the one shown to the new one, and a share changed
// on the way starts from where the fill is.
void TestStoryControls::progressEasesToANewShare()
{
    ProgressBar bar(m_styles.progress, 0, 6);
    bar.setEasing(500);
    bar.resize(200, 6);
    bar.setPct(50);
    // The value changes at once; only the drawn fill lags behind.
    QCOMPARE(bar.pct(), 50);
    QVERIFY(bar.fillWidth() < 100);
    // QTRY_COMPARE runs the event loop while it waits, which lets the fill move. Half of 200
    // pixels is 100.
    QTRY_COMPARE(bar.fillWidth(), 100.0);
    bar.setPct(100);
    bar.setPct(0);
    // No events ran between the two calls, so the fill still stands at about 100 or more. A fill
    // that jumped straight to the new share would be 0 here.
    QVERIFY(bar.fillWidth() >= 100);
    QTRY_COMPARE(bar.fillWidth(), 0.0);
}

void TestStoryControls::forecastPill_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("date"); // empty: no landing day
    QTest::addColumn<QString>("text");
    QTest::addColumn<Token>("tone");
    QTest::addColumn<Token>("dot");
    QTest::addColumn<qreal>("dotOpacity");
    const QString june3 = QStringLiteral("2025-06-03");
    const QString none;
    QTest::newRow("done hides its landing day") << "done" << june3 << "Done" << Token::stGreen << Token::stGreen << 1.0;
    QTest::newRow("on track") << "on_track" << june3 << "On track · lands Jun 3" << Token::stGreen << Token::stGreen
                              << 1.0;
    QTest::newRow("at risk") << "at_risk" << june3 << "At risk · lands Jun 3" << Token::stAmber << Token::stAmber << 1.0;
    QTest::newRow("behind without a day") << "behind" << none << "Behind" << Token::stRed << Token::stRed << 1.0;
    // The one row where text and dot differ in colour, so it shows that tone and dot are not mixed
    // up.
    QTest::newRow("no target still lands") << "no_target" << june3 << "Forecast · lands Jun 3" << Token::text2
                                           << Token::muted << 1.0;
    QTest::newRow("no data") << "no_data" << none << "No forecast yet" << Token::muted << Token::muted << 0.5;
    QTest::newRow("empty") << "empty" << none << "Nothing in it yet" << Token::muted << Token::muted << 0.5;
    QTest::newRow("shaping") << "shaping" << none << "Still shaping" << Token::stViolet << Token::stViolet << 1.0;
    // An unknown status borrows the words of "shaping" but not its violet, and a landing day is
    // still added.
    QTest::newRow("other case is unknown") << "On_Track" << june3 << "Still shaping · lands Jun 3" << Token::muted
                                           << Token::muted << 1.0;
    QTest::newRow("landing that is no day") << "behind" << "soon"
                                            << "Behind · lands " << Token::stRed << Token::stRed << 1.0;
}

void TestStoryControls::forecastPill()
{
    QFETCH(QString, status);
    QFETCH(QString, date);
    QFETCH(QString, text);
    QFETCH(Token, tone);
    QFETCH(Token, dot);
    QFETCH(qreal, dotOpacity);
    // The table holds plain strings, so an empty one is turned into a missing date here.
    ForecastPill pill(m_styles.forecastPill,
                      Forecast{status, date.isEmpty() ? std::nullopt : std::optional<QString>(date)});
    QCOMPARE(pill.text(), text);
    QCOMPARE(pill.accessibleName(), text);
    // The colours depend on the status alone; the date plays no part.
    QCOMPARE(forecastColors(status), (ForecastColors{tone, dot, dotOpacity}));
}

void TestStoryControls::forecastPillKeepsItsWidth()
{
    const Forecast forecast{QStringLiteral("on_track"), QStringLiteral("2025-06-03")};
    ForecastPill pill(m_styles.forecastPill, forecast);
    const QFontMetrics metrics(m_styles.forecastPill.font);
    QCOMPARE(pill.sizeHint().height(), 20);
    QVERIFY(pill.sizeHint().width() >= metrics.horizontalAdvance(QStringLiteral("On track · lands Jun 3")) + 2 * 8 + 6);
    // An equal minimum keeps a layout from squeezing the pill below its text.
    QCOMPARE(pill.minimumSizeHint(), pill.sizeHint());
    QCOMPARE(pill.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    // Without its landing day the pill is shorter.
    const int withDay = pill.sizeHint().width();
    // The date stays the same, so the shorter text comes from the status alone: "done" leaves out
    // the landing day. The size hint has to follow setForecast().
    pill.setForecast(Forecast{QStringLiteral("done"), forecast.date});
    QVERIFY(pill.sizeHint().width() < withDay);
}

// Makes the QApplication that widgets and font metrics need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestStoryControls)
#include "tst_story_controls.moc"
