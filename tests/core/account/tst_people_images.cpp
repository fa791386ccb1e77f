// Squaring pictures, and setting and removing a photo or logo against the local server.

#include "core/backend/backend.h"
#include "core/account/people_images.h"
#include "core/backend/writes.h"
#include "platform/hosted/auth.h"
#include "platform/hosted/backend_error.h"
#include "platform/hosted/client.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

using Hosted::Query;
using TestSupport::await;
using TestSupport::failure;

namespace {

const QString password = QStringLiteral("a long enough password");

// Encodes a picture in memory. The buffer writes straight into data, so nothing touches the disk.
// The default PNG is lossless and keeps alpha; "JPG" loses both, so colours that went through it
// can only be compared roughly.
QByteArray encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return data;
}

// The fill is needed because a new QImage holds undefined pixels. Qt::red is fully opaque, so any
// transparent pixel found later was added by the squaring.
QImage solid(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

//! The bounding box of the pixels that are not wholly transparent.
QRect opaqueArea(const QImage &image)
{
    // The box starts null, and uniting a null rectangle with another gives the other, so the first
    // counted pixel sets it. A picture with no such pixel returns the null rectangle.
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Pixels with alpha from 1 to 128, such as a blended edge can have, stay outside the
            // box.
            if (qAlpha(image.pixel(x, y)) > 128)
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

} // namespace

// One server and one signed-in user serve the whole run. Qt Test calls initTestCase first and then
// the slots in the order declared here. The photo test ends with no photo set, and the
// refused-files test counts on that when it expects avatarPath() to be empty.
class TestPeopleImages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void squarePng_data();
    void squarePng();
    void squarePngKeepsTheCentre();
    void photoIsSetReplacedAndRemoved();
    void refusedFilesSendNothing_data();
    void refusedFilesSendNothing();
    void refusedUploadChangesNothing();

private:
    std::optional<QString> avatarPath();
    bool stored(const QString &bucket, const QString &path);
    QString writeFile(const QString &name, const QByteArray &data);

    // The folder and the files in it are deleted together with the test object.
    QTemporaryDir m_files;
    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QString m_userId;
};

void TestPeopleImages::initTestCase()
{
    // The order matters: the account needs a running server, Backend::db() must point at that
    // server before it is used, and signing in needs the account. The uploads below run under this
    // session.
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    m_userId = m_server->createUser(QStringLiteral("ada@example.com"), password);
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));
}

void TestPeopleImages::squarePng_data()
{
    // drawn is where opaque pixels must lie in the 256 × 256 result. With fill false the whole
    // picture must fit; with fill true the square must be covered.
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("fill");
    QTest::addColumn<QRect>("drawn");

    // Fitting scales by 256/1000, so 1000 × 500 becomes 256 × 128. The 128 rows left over are
    // split evenly, 64 above and 64 below.
    QTest::newRow("wide logo fits with bands") << QSize(1000, 500) << false << QRect(0, 64, 256, 128);
    // Filling scales by 256/500 to 512 × 256, so 128 columns are lost on each side and no band
    // remains.
    QTest::newRow("wide photo fills, cut on the sides") << QSize(1000, 500) << true << QRect(0, 0, 256, 256);
    // The scale is 256/400, which gives 64 × 256 and leaves (256 - 64) / 2 = 96 clear columns on
    // the left.
    QTest::newRow("tall logo fits with bands") << QSize(100, 400) << false << QRect(96, 0, 64, 256);
    QTest::newRow("square logo at scale 1") << QSize(256, 256) << false << QRect(0, 0, 256, 256);
    // Small pictures are enlarged too: one pixel grows to the full square, whichever mode is
    // chosen.
    QTest::newRow("one pixel logo fills") << QSize(1, 1) << false << QRect(0, 0, 256, 256);
    QTest::newRow("one pixel photo fills") << QSize(1, 1) << true << QRect(0, 0, 256, 256);
}

void TestPeopleImages::squarePng()
{
    QFETCH(QSize, size);
    QFETCH(bool, fill);
    QFETCH(QRect, drawn);
    const std::optional<QByteArray> png = People::squarePng(encoded(solid(size.width(), size.height())), fill);
    QVERIFY(png);
    // These are the first four bytes of a PNG. P is no hexadecimal digit, so the escape ends after
    // 89.
    QVERIFY(png->startsWith("\x89PNG"));
    const QImage result = QImage::fromData(*png, "PNG");
    QCOMPARE(result.size(), QSize(256, 256));
    QCOMPARE(opaqueArea(result), drawn);
}

void TestPeopleImages::squarePngKeepsTheCentre()
{
    // A photo 1000 × 500: left quarter blue, middle red, right quarter green. Filling the
    // square cuts both quarters away.
    QImage image(1000, 500, QImage::Format_ARGB32);
    image.fill(Qt::red);
    for (int y = 0; y < 500; ++y) {
        for (int x = 0; x < 250; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 255));
            // The mirror of x: 0 to 249 maps to 999 down to 750, so one loop paints both outer
            // quarters.
            image.setPixel(999 - x, y, qRgb(0, 255, 0));
        }
    }
    const QImage photo = QImage::fromData(*People::squarePng(encoded(image, "JPG"), true), "PNG");
    // Column 2 comes from about (2.5 + 128) / 0.512 = 255 in the source, just right of the blue
    // that ends at 249. Column 253 comes from about 745, just left of the green that starts at
    // 750. A cut that is off centre by some ten source pixels would show up here. The test is for
    // red above 200, not exactly 255, because JPG and scaling shift colours slightly.
    QCOMPARE(QColor(photo.pixel(2, 128)).red() > 200, true);
    QCOMPARE(QColor(photo.pixel(253, 128)).red() > 200, true);

    // Bytes that can't be decoded give no value rather than an empty picture.
    QCOMPARE(People::squarePng("not a picture", false), std::nullopt);
    QCOMPARE(People::imagePath(People::ImageKind::photo, QStringLiteral("u-1"), 1700000000123),
             QStringLiteral("u-1/photo-1700000000123.png"));
    QCOMPARE(People::imagePath(People::ImageKind::workspaceLogo, QStringLiteral("w-1"), 5), QStringLiteral("w-1/logo-5.png"));
}

std::optional<QString> TestPeopleImages::avatarPath()
{
    // Reads the row back from the database, so the tests see what was really saved. A JSON null,
    // meaning no photo, becomes nullopt.
    const QJsonObject row = await(Backend::db().single(
        Query(QStringLiteral("profiles")).select(QStringLiteral("avatar_path")).eq(QStringLiteral("id"), m_userId)));
    const QJsonValue path = row.value(QLatin1String("avatar_path"));
    return path.isString() ? std::optional(path.toString()) : std::nullopt;
}

bool TestPeopleImages::stored(const QString &bucket, const QString &path)
{
    // Tries a real download. Any BackendError counts as not stored, so false only says that this
    // user could not fetch the file.
    try {
        await(Backend::db().storage().download(bucket, path));
        return true;
    } catch (const Hosted::BackendError &) {
        return false;
    }
}

QString TestPeopleImages::writeFile(const QString &name, const QByteArray &data)
{
    // A name used before is overwritten, since opening with WriteOnly truncates. The file is
    // closed on return, so its bytes are on disk before the caller passes the path on. qFatal
    // stands in for QVERIFY, which returns without a value and can't be used in a function that
    // returns one.
    const QString path = m_files.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        qFatal("cannot write the test file");
    return path;
}

void TestPeopleImages::photoIsSetReplacedAndRemoved()
{
    QCOMPARE(avatarPath(), std::nullopt);
    const QString picture = writeFile(QStringLiteral("me.jpg"), encoded(solid(640, 480), "JPG"));
    await(People::setImage(Backend::db(), People::ImageKind::photo, m_userId, picture, std::nullopt));
    const std::optional<QString> first = avatarPath();
    QVERIFY(first);
    QVERIFY2(first->startsWith(m_userId + QStringLiteral("/photo-")) && first->endsWith(QLatin1String(".png")), qPrintable(*first));
    QVERIFY(stored(QStringLiteral("avatars"), *first));

    QTest::qWait(2); // a new millisecond, so a new name
    // The earlier path goes in as the last argument. Afterwards the row must name the new file and
    // the old one must be gone from storage.
    await(People::setImage(Backend::db(), People::ImageKind::photo, m_userId, picture, first));
    const std::optional<QString> second = avatarPath();
    QVERIFY(second && second != first);
    QVERIFY(stored(QStringLiteral("avatars"), *second));
    QVERIFY(!stored(QStringLiteral("avatars"), *first));

    // Removal has two effects to check: the row loses its path and the file leaves the bucket.
    await(People::removeImage(Backend::db(), People::ImageKind::photo, m_userId, second));
    QCOMPARE(avatarPath(), std::nullopt);
    QVERIFY(!stored(QStringLiteral("avatars"), *second));
}

void TestPeopleImages::refusedFilesSendNothing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("message");

    const QString tooLarge = QStringLiteral("That image is over 10 MB. Pick a smaller one.");
    const QString unreadable = QStringLiteral("That file isn't an image Vantoly can read. Use a PNG, JPG or WebP.");
    // Exactly 10 MB passes the size check and is then read as a picture.
    QTest::newRow("exactly 10 MB of text") << QByteArray(People::maxImageBytes, 'a') << unreadable;
    // Together with the row above this pins the limit: maxImageBytes itself is still accepted for
    // reading, one byte more is refused for its size.
    QTest::newRow("one byte more") << QByteArray(People::maxImageBytes + 1, 'a') << tooLarge;
    QTest::newRow("text named .png") << QByteArray("just some notes") << unreadable;
    QTest::newRow("empty file") << QByteArray() << unreadable;
}

void TestPeopleImages::refusedFilesSendNothing()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, message);
    const QString file = writeFile(QStringLiteral("picture.png"), data);
    // The folder belongs to the signed-in user, so only the file can be the reason for the
    // refusal. Writes::Failure carries the sentence shown to the user.
    const auto refused = failure<Writes::Failure>(People::setImage(Backend::db(), People::ImageKind::photo, m_userId, file, std::nullopt));
    QVERIFY(refused);
    QCOMPARE(refused->message(), message);
    QCOMPARE(avatarPath(), std::nullopt);

    // A path with no file behind it must fail with the same type; its wording is left open here.
    const auto missing = failure<Writes::Failure>(
        People::setImage(Backend::db(), People::ImageKind::photo, m_userId, m_files.filePath(QStringLiteral("gone.png")), std::nullopt));
    QVERIFY(missing);
}

void TestPeopleImages::refusedUploadChangesNothing()
{
    // Another person's photo: the storage refuses the upload into their folder.
    const QString picture = writeFile(QStringLiteral("logo.png"), encoded(solid(64, 64)));
    // Creating this account leaves the session with the first user, so the calls below act on
    // someone else's folder and row. The picture itself is valid, which is why the upload ends in
    // the server's BackendError and not in the Writes::Failure used for bad files.
    const QString otherUser = m_server->createUser(QStringLiteral("bo@example.com"), password);
    const auto refused = failure<Hosted::BackendError>(
        People::setImage(Backend::db(), People::ImageKind::photo, otherUser, picture, std::nullopt));
    QVERIFY(refused);
    // Removing another person's photo changes no row, and says so.
    const auto notChanged = failure<Writes::Failure>(People::removeImage(Backend::db(), People::ImageKind::photo, otherUser, std::nullopt));
    QVERIFY(notChanged);
}

QTEST_MAIN(TestPeopleImages)
#include "tst_people_images.moc"
