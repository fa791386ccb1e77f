/*
 * Shows the building blocks of the forms as real widgets and reads back their geometry, pixels,
 * palette and results. The tests share one light Styles object and otherwise build their own
 * widgets. A test that clicks or reads pixels first waits until its window is exposed, and one
 * that sends keys waits until it is active, because focus and shortcuts depend on that. Expected
 * colours come from the same Styles the widgets were given, while sizes and gaps are written out
 * as numbers, so a change of a measure in the styles has to be repeated here.
 */
#include "views/forms/alert_sheet.h"
#include "views/forms/labeled.h"
#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/theme/styles.h"

#include <QAccessible>
#include <QEvent>
#include <QShortcut>
#include <QVBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using Color::Token;

namespace {

// Renders the widget into an image and reads one pixel. The position is in widget coordinates and
// the image in device pixels, hence the factor: at a ratio of 2, (100, 4) is read at (200, 8).
QColor pixel(QWidget &widget, QPoint at)
{
    return widget.grab().toImage().pixelColor(at * widget.devicePixelRatioF());
}

// A filler of known height. It has no parent, so the caller must hand it to something that takes
// it over.
QWidget *block(int height)
{
    auto *widget = new QWidget;
    widget->setFixedHeight(height);
    return widget;
}

} // namespace

class TestForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sheetShowsItsTexts();
    void tallSheetScrollsOnlyItsBody();
    void buttonRowKeepsLeadingAndActionsApart();
    void labeledWithAndWithoutHint();
    void quietButtonHighlightsWhilePressed();
    void focusChangesOnlyTheOutline();
    void formWorksFromTheKeyboard();
    void alertSheetAnswersTheKeyboard_data();
    void alertSheetAnswersTheKeyboard();
    void longTextWrapsWithoutScrollingSideways_data();
    void longTextWrapsWithoutScrollingSideways();
    void disabledFieldsDimTheirText_data();
    void disabledFieldsDimTheirText();

private:
    // Widgets are given parts of this object, so it lives as long as the test object and not just
    // for one test.
    const Styles m_styles = Styles::build(Appearance::light);
};

void TestForms::sheetShowsItsTexts()
{
    // The tags are there to be shown as typed: a label left to detect the format itself would take
    // this for rich text and hide them.
    const QString subtitle = QStringLiteral("<b>Invite</b> people to Checkout revamp. They get an e-mail with a "
                                            "link and join with the roles you give them here.");
    Sheet sheet(m_styles.sheet, QStringLiteral("Invite people"), subtitle, 300);
    QCOMPARE(sheet.title(), QStringLiteral("Invite people"));
    QCOMPARE(sheet.subtitle(), subtitle);
    // Plain text, and the long subtitle wraps instead of being cut.
    const QList<QLabel *> labels = sheet.findChildren<QLabel *>();
    for (QLabel *label : labels)
        QCOMPARE(label->textFormat(), Qt::PlainText);
    QCOMPARE(sheet.width(), 300);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // Relies on the order of the children, title first and subtitle second.
    QLabel *subtitleLabel = labels.at(1);
    QVERIFY(subtitleLabel->wordWrap());
    // A single line would be about one font height tall. More than two shows that the wrapped
    // lines also got their room at a width of 300.
    QVERIFY(subtitleLabel->height() > 2 * subtitleLabel->fontMetrics().height());
}

void TestForms::tallSheetScrollsOnlyItsBody()
{
    Sheet sheet(m_styles.sheet, QStringLiteral("Project settings"), QStringLiteral("Name, key and colour."), 460);
    // Twelve blocks of 80 make 960, more than the height of 760 expected below, so the body has to
    // scroll.
    for (int i = 0; i < 12; ++i)
        sheet.addContent(block(80));
    sheet.addAction(new PushButton(m_styles.quiet, QStringLiteral("Cancel")));
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    // The window system may have chosen another size for the shown window, so the sheet is put
    // back to the size it asks for before it is measured.
    sheet.resize(sheet.sizeHint());
    QCOMPARE(sheet.height(), 760);
    QVERIFY(sheet.body()->verticalScrollBar()->maximum() > 0);

    Sheet small(m_styles.sheet, QStringLiteral("Rename"), QStringLiteral("A new name."), 460);
    small.addContent(block(46));
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    small.resize(small.sizeHint());
    // The counterpart: one block of 46 keeps the sheet well below the limit and leaves nothing to
    // scroll, so the height follows the content.
    QVERIFY(small.height() < 300);
    QCOMPARE(small.body()->verticalScrollBar()->maximum(), 0);
}

void TestForms::buttonRowKeepsLeadingAndActionsApart()
{
    Sheet sheet(m_styles.sheet, QStringLiteral("New project"), QString(), 520);
    auto *leading = new PushButton(m_styles.quiet, QStringLiteral("Import"));
    auto *cancel = new PushButton(m_styles.quiet, QStringLiteral("Cancel"));
    auto *create = new PushButton(m_styles.quiet, QStringLiteral("Create"));
    sheet.setLeading(leading);
    sheet.addAction(cancel);
    sheet.addAction(create);
    sheet.show();
    QVERIFY(QTest::qWaitForWindowExposed(&sheet));
    QCOMPARE(leading->x(), 24);
    // QRect::right() is the last pixel inside, x + width - 1. With a margin of 24 in a width of
    // 520 that is 495.
    QCOMPARE(create->geometry().right(), 520 - 24 - 1);
    // The gap is 8: if Create starts at 440, the last pixel of Cancel is 431. This also fixes the
    // order, as the action added first stands on the left.
    QCOMPARE(cancel->geometry().right() + 8 + 1, create->x());
}

void TestForms::labeledWithAndWithoutHint()
{
    // Without a hint no second label is made, not even an empty one.
    Labeled plain(m_styles.labeled, QStringLiteral("Name"), std::nullopt, new QWidget);
    QCOMPARE(plain.findChildren<QLabel *>().size(), 1);
    QVERIFY(!plain.hint());

    Labeled hinted(m_styles.labeled, QStringLiteral("Key"), QStringLiteral("used in story keys"), block(46));
    hinted.show();
    QVERIFY(QTest::qWaitForWindowExposed(&hinted));
    QCOMPARE(hinted.hint(), QStringLiteral("used in story keys"));
    const QList<QLabel *> labels = hinted.findChildren<QLabel *>();
    QCOMPARE(labels.size(), 2);
    // The hint follows the label on its line, 4 after it; the field 8 below.
    QCOMPARE(labels.at(1)->y(), labels.at(0)->y());
    // The extra 1 turns the last pixel of the label into the first one after it: a label at 0 with
    // a width of 30 ends at 29, and the hint starts at 34.
    QCOMPARE(labels.at(1)->x(), labels.at(0)->geometry().right() + 1 + 4);
    QCOMPARE(hinted.content()->y(), labels.at(0)->geometry().bottom() + 1 + 8);
}

void TestForms::quietButtonHighlightsWhilePressed()
{
    PushButton button(m_styles.quiet, QStringLiteral("Cancel"));
    QCOMPARE(button.sizeHint().height(), 34);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // Wherever the pointer starts, it leaves first.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    // Four pixels below the top edge of a button 34 high, so the pixel shows the background and
    // not a letter.
    const QPoint inside(button.width() / 2, 4);
    QCOMPARE(pixel(button, inside), m_styles.colors[Token::bg]);
    QVERIFY(!button.isHighlighted());
    // setDown gives the pressed state without emitting clicked, so the look can be checked while
    // the button is held.
    button.setDown(true);
    QVERIFY(button.isHighlighted());
    QCOMPARE(pixel(button, inside), m_styles.colors[Token::hover]);
    button.setDown(false);

    QSignalSpy clicked(&button, &PushButton::clicked);
    // A full press and release must still count as one click after the highlight has been switched
    // on and off.
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
}

void TestForms::focusChangesOnlyTheOutline()
{
    // The fields are placed by hand, without a layout, so nothing but the field itself could
    // change its size when the focus moves. The third field is there to take the focus away.
    QWidget window;
    auto *input = new TextInput(m_styles.input, &window);
    auto *area = new TextArea(m_styles.area, &window);
    auto *other = new TextInput(m_styles.input, &window);
    input->setGeometry(0, 0, 200, input->sizeHint().height());
    area->setGeometry(0, 60, 200, area->sizeHint().height());
    other->setGeometry(0, 160, 200, 46);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(input->height(), 46);
    QVERIFY(area->height() >= 78);

    for (QWidget *field : {static_cast<QWidget *>(input), static_cast<QWidget *>(area)}) {
        // In the first round the input may already have the focus as the first field of the
        // window; this makes sure its plain outline is measured first.
        other->setFocus();
        // The topmost row of pixels, which belongs to the outline.
        const QPoint edge(field->width() / 2, 0);
        QCOMPARE(pixel(*field, edge).rgb(), m_styles.colors[Token::lineStrong].rgb());
        const QSize size = field->size();
        field->setFocus();
        // The focus may arrive with a later event, so the outline is read after it is really
        // there.
        QTRY_VERIFY(field->hasFocus());
        QCOMPARE(pixel(*field, edge).rgb(), m_styles.colors[Token::muted].rgb());
        // A thicker outline on focus would make the form jump; the colour is all that may change.
        QCOMPARE(field->size(), size);
    }
}

void TestForms::longTextWrapsWithoutScrollingSideways_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("words") << QStringLiteral("a shop for plants and seeds ").repeated(12);
    // A run of 200 letters offers no place to break, so this row passes only if the area also
    // breaks inside a word.
    QTest::newRow("one long address") << QStringLiteral("https://example.com/") + QString(200, u'x');
}

void TestForms::longTextWrapsWithoutScrollingSideways()
{
    QFETCH(QString, text);
    TextArea area(m_styles.area);
    area.setLineRange(1, 4);
    area.resize(220, area.sizeHint().height());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    // Set after the area is shown, so the text is laid out at the real width. The events processed
    // next let a pending layout finish.
    area.setPlainText(text);
    QCoreApplication::processEvents();
    QVERIFY(!area.horizontalScrollBar()->isVisible());
    // Neither text contains a line break, so more than one line can come from wrapping alone.
    QVERIFY(area.document()->lineCount() > 1);
}

// Follows one form through the keyboard: the names that screen readers get, Tab out of the text
// area, and Return going either to the focused button or to the form.
void TestForms::formWorksFromTheKeyboard()
{
    // A form as the sheets build one: a text area under its label, a button, and the
    // form's own Return shortcut (its default action).
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *emails = new TextArea(m_styles.area);
    auto *labeled = new Labeled(m_styles.labeled, QStringLiteral("Emails"), QStringLiteral("one per line"), emails);
    auto *cancel = new PushButton(m_styles.quiet, QStringLiteral("Cancel"));
    layout->addWidget(labeled);
    layout->addWidget(cancel);
    int defaults = 0;
    // A shortcut covers its whole window by default, so it competes with the button for Return.
    // The counter tells which of the two got the key.
    connect(new QShortcut(QKeySequence(Qt::Key_Return), &form), &QShortcut::activated, &form, [&] { ++defaults; });
    QSignalSpy cancelled(cancel, &QAbstractButton::clicked);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));

    // The label names the field for screen readers, and Alt reaches it through the label.
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(emails);
    QVERIFY(field);
    QCOMPARE(field->text(QAccessible::Name), QStringLiteral("Emails"));
    QCOMPARE(field->text(QAccessible::Description), QStringLiteral("one per line"));
    // The first label found is the name, not the hint.
    QCOMPARE(labeled->findChild<QLabel *>()->buddy(), emails);

    // Tab leaves the text area instead of typing a tab character.
    emails->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(emails, QStringLiteral("ann@example.com"));
    QTest::keyClick(emails, Qt::Key_Tab);
    QCOMPARE(emails->toPlainText(), QStringLiteral("ann@example.com"));
    QVERIFY(cancel->hasFocus());

    // Return presses the focused button, and only it.
    QTest::keyClick(cancel, Qt::Key_Return);
    // The Enter key of the keypad arrives with this modifier; without it the test would send a key
    // that keyboards do not produce.
    QTest::keyClick(cancel, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(cancelled.count(), 2);
    QCOMPARE(defaults, 0);
    // With no button focused, Return is the form's again.
    cancel->clearFocus();
    QTest::keyClick(&form, Qt::Key_Return);
    QCOMPARE(defaults, 1);
    QCOMPARE(cancelled.count(), 2);
}

// The ways the test builds the sheet: a plain alert, a question with an action as its default, and
// one where Cancel is the default.
enum class AlertForm { Alert, Question, Destructive };

// The column "tabs" is the number of Tab presses before the key. Escape rejects in each form,
// while Return takes the default, which is Cancel in the destructive form. One Tab moves from the
// default to the other button.
void TestForms::alertSheetAnswersTheKeyboard_data()
{
    QTest::addColumn<AlertForm>("form");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<int>("result");

    // Copied into int because a table column takes values of its exact type, and these are enum
    // values.
    const int accepted = QDialog::Accepted;
    const int rejected = QDialog::Rejected;
    QTest::newRow("alert, Return is OK") << AlertForm::Alert << 0 << Qt::Key_Return << accepted;
    QTest::newRow("alert, Escape") << AlertForm::Alert << 0 << Qt::Key_Escape << rejected;
    QTest::newRow("question, Return is the action") << AlertForm::Question << 0 << Qt::Key_Return << accepted;
    QTest::newRow("question, keypad Enter is the action") << AlertForm::Question << 0 << Qt::Key_Enter << accepted;
    QTest::newRow("question, Escape") << AlertForm::Question << 0 << Qt::Key_Escape << rejected;
    QTest::newRow("question, Tab to Cancel then Return") << AlertForm::Question << 1 << Qt::Key_Return << rejected;
    QTest::newRow("destructive, Return is Cancel") << AlertForm::Destructive << 0 << Qt::Key_Return << rejected;
    QTest::newRow("destructive, Escape") << AlertForm::Destructive << 0 << Qt::Key_Escape << rejected;
    QTest::newRow("destructive, Tab to the action then Return")
        << AlertForm::Destructive << 1 << Qt::Key_Return << accepted;
}

void TestForms::alertSheetAnswersTheKeyboard()
{
    QFETCH(AlertForm, form);
    QFETCH(int, tabs);
    QFETCH(Qt::Key, key);
    QFETCH(int, result);

    QWidget window;
    window.resize(600, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const QString title = QStringLiteral("Replace the draft v2?");
    const QString message = QStringLiteral("The draft's text is lost.");
    AlertSheet *sheet = nullptr;
    switch (form) {
    case AlertForm::Alert:
        sheet = new AlertSheet(m_styles, title, message, &window);
        break;
    case AlertForm::Question:
        sheet = new AlertSheet(m_styles, title, message, QStringLiteral("Replace"), &window);
        break;
    case AlertForm::Destructive:
        sheet = new AlertSheet(m_styles, title, message, QStringLiteral("Replace"), &window,
                               AlertSheet::Default::Cancel);
        break;
    }
    // Connected before the sheet opens, so an early close would be counted too.
    QSignalSpy finished(sheet, &QDialog::finished);
    // open() returns at once, unlike exec(), so the test can go on and send the keys itself.
    sheet->open();
    QVERIFY(QTest::qWaitForWindowActive(sheet));

    // Keys go where the window system sends them: to whatever has focus in the sheet.
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(sheet->windowHandle(), Qt::Key_Tab);
    QTest::keyClick(sheet->windowHandle(), key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Exactly one: a key handled both by a button and by the dialog would close it twice.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
    QVERIFY(!sheet->isVisible());
}

void TestForms::disabledFieldsDimTheirText_data()
{
    QTest::addColumn<bool>("multiLine");
    QTest::newRow("line") << false;
    QTest::newRow("area") << true;
}

void TestForms::disabledFieldsDimTheirText()
{
    // A field the user may not edit (a name without the right to rename) must not read as
    // one they may: its text is muted, and ink again once it is enabled.
    QFETCH(bool, multiLine);
    // Holds either field as a QWidget, so the checks below are the same for both.
    std::unique_ptr<QWidget> field;
    if (multiLine) {
        auto *area = new TextArea(m_styles.area);
        area->setPlainText(QStringLiteral("Vantoly Shop"));
        field.reset(area);
    } else {
        auto *input = new TextInput(m_styles.input);
        input->setText(QStringLiteral("Vantoly Shop"));
        field.reset(input);
    }
    field->show();
    QVERIFY(QTest::qWaitForWindowExposed(field.get()));
    // The palette is compared, not pixels, since the smoothed edges of letters blend with the
    // background.
    QCOMPARE(field->palette().color(QPalette::Text), m_styles.colors[Token::ink]);
    field->setEnabled(false);
    QCOMPARE(field->palette().color(QPalette::Text), m_styles.colors[Token::muted]);
    QCOMPARE(field->palette().color(QPalette::PlaceholderText), m_styles.colors[Token::muted]);
    // Enabling must undo the change; a dimmed palette that stuck would fail the last comparison.
    field->setEnabled(true);
    QCOMPARE(field->palette().color(QPalette::Text), m_styles.colors[Token::ink]);
}

QTEST_MAIN(TestForms)
#include "tst_forms.moc"
