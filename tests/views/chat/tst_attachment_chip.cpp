/*
 * Checks how a chip presents an upload record: its name and a rounded size, with the name giving
 * way first when space is short. Each test builds a style for one appearance, makes a chip from a
 * hand-filled record and reads back its accessible name or its labels. The last test saves one
 * picture per appearance to look at and compares no pixels.
 */
#include "views/chat/attachment_chip.h"
#include "views/chat/chat_styles.h"
#include "views/controls/eliding_label.h"

#include <QDir>
#include <QTest>

namespace {

ChatUpload upload(const QString &name, qint64 size)
{
    ChatUpload record;
    record.id = "up-1";
    record.name = name;
    record.size = size;
    record.status = "reading";
    return record;
}

} // namespace

class TestAttachmentChip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsNameAndSize();
    void longNameIsCutAndTheSizeStays();
    void grabBothAppearances();
};

void TestAttachmentChip::showsNameAndSize()
{
    const AttachmentChipStyle style = AttachmentChipStyle::build(Appearance::light);
    AttachmentChip chip(style, upload("notes.md", 1536));
    chip.show();
    // 1536 bytes are 1.5 KB and read as a whole "2 KB", while 1048576 bytes, exactly one megabyte,
    // keep a decimal: "1.0 MB".
    QCOMPARE(chip.accessibleName(), QStringLiteral("notes.md, 2 KB"));
    chip.setUpload(upload("plan.pdf", 1048576));
    QCOMPARE(chip.accessibleName(), QStringLiteral("plan.pdf, 1.0 MB"));
}

void TestAttachmentChip::longNameIsCutAndTheSizeStays()
{
    const AttachmentChipStyle style = AttachmentChipStyle::build(Appearance::light);
    AttachmentChip chip(style, upload(QString("interview-notes-").repeated(8) + ".md", 2048));
    chip.resize(220, chip.sizeHint().height());
    chip.show();
    const QList<ElidingLabel *> labels = chip.findChildren<ElidingLabel *>();
    // The name label was made first and the size label second; the indexes below rest on that
    // order.
    QCOMPARE(labels.size(), 2);
    QVERIFY(labels.at(0)->shownText().endsWith(u'…'));
    QCOMPARE(labels.at(1)->shownText(), QStringLiteral("2 KB"));
}

void TestAttachmentChip::grabBothAppearances()
{
    const QString folder = QStringLiteral("/work/grabs/i18-chat");
    // mkpath also succeeds when the folder is already there, so the test skips only where it
    // cannot be made.
    if (!QDir().mkpath(folder))
        QSKIP("No folder for the grabs.");
    for (const Appearance appearance : {Appearance::light, Appearance::dark}) {
        const AttachmentChipStyle style = AttachmentChipStyle::build(appearance);
        QWidget frame;
        frame.setAutoFillBackground(true);
        QPalette palette = frame.palette();
        palette.setColor(QPalette::Window, Tokens(appearance)[Color::Token::side]);
        frame.setPalette(palette);
        AttachmentChip chip(style, upload("customer-interview.md", 18432), &frame);
        chip.setGeometry(12, 12, chip.sizeHint().width(), chip.sizeHint().height());
        frame.resize(chip.width() + 24, chip.height() + 24);
        frame.show();
        const QString name = appearance == Appearance::light ? "chip-light.png" : "chip-dark.png";
        QVERIFY(frame.grab().save(folder + u'/' + name));
    }
}

QTEST_MAIN(TestAttachmentChip)
#include "tst_attachment_chip.moc"
