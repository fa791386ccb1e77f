#include "core/backend/backend.h"
#include "core/account/project_cache.h"
#include "core/project/project_model.h"
#include "core/rows/row_pages.h"
#include "platform/hosted/backend_error.h"

#include "../../support/coro_wait.h"
#include "../../support/server_fixture.h"

#include <QJsonArray>
#include <QDateTime>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

using TestSupport::await;

namespace {

//! A row that notes where it was decoded: its number and the thread.
struct ProbeRow
{
    qint64 n = 0;
    QThread *thread = nullptr;

    static ProbeRow fromJson(const QJsonValue &value)
    {
        return {Json::Fields(value, "probe").integer("n"), QThread::currentThread()};
    }
};

//! The JSON of \a count probe rows numbered from 0, each padded to about 100 bytes; row
//! \a broken, when given, lacks its number.
QByteArray replyBody(int count, int broken = -1)
{
    QJsonArray rows;
    for (int i = 0; i < count; ++i) {
        QJsonObject row{{"pad", QString(80, u'x')}};
        if (i != broken)
            row.insert(QStringLiteral("n"), i);
        rows.append(row);
    }
    return QJsonDocument(rows).toJson(QJsonDocument::Compact);
}

} // namespace

class TestRowPages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void decodesInOrder_data();
    void decodesInOrder();
    void failuresReachTheCaller_data();
    void failuresReachTheCaller();
    void loadKeepsTheServersOrder();
    void modelGoneWhileItsPagesDecode();

private:
    Project project() const;

    std::unique_ptr<TestSupport::ServerFixture> m_server;
    QString m_userId;
    QString m_projectId;
};

void TestRowPages::initTestCase()
{
    m_server = std::make_unique<TestSupport::ServerFixture>();
    QVERIFY(m_server->isRunning());
    const QString password = QStringLiteral("a long enough password");
    m_userId = m_server->createUser(QStringLiteral("ada@example.com"), password);
    m_projectId = m_server->createProject(m_userId, QStringLiteral("Pages"));
    Backend::configureForTesting(m_server->url(), m_server->key(), QUrl(QStringLiteral("https://vantoly.test")));
    await(Backend::db().auth().signIn(QStringLiteral("ada@example.com"), password));

    // Three pages of files and of chat messages, each chat page large enough for a worker,
    // inserted against the order the load asks for.
    QJsonArray files, chat;
    for (int i = 2499; i >= 0; --i) {
        const QString id = QStringLiteral("f%1").arg(i, 4, 10, QLatin1Char('0'));
        files.append(QJsonObject{{"project_id", m_projectId}, {"id", id}, {"name", id + ".md"}, {"type", "file"}, {"kind", "markdown"}});
        chat.append(QJsonObject{{"project_id", m_projectId}, {"id", QStringLiteral("m-%1").arg(i)}, {"owner_id", m_userId},
                                {"role", "user"}, {"text", QStringLiteral("Message %1 of the chat, long enough to fill a page. ").arg(i).repeated(8)},
                                {"at", QDateTime::fromSecsSinceEpoch(1'770'000'000 + i).toUTC().toString(Qt::ISODate)}});
    }
    m_server->insertRows(QStringLiteral("files"), files);
    m_server->insertRows(QStringLiteral("chat_messages"), chat);
}

Project TestRowPages::project() const
{
    Project result;
    result.id = m_projectId;
    result.members = {Member{m_userId, {Role::po}, true}};
    return result;
}

void TestRowPages::decodesInOrder_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("onWorker");

    QTest::newRow("empty reply") << 0 << false;
    QTest::newRow("small page on the calling thread") << 10 << false;
    QTest::newRow("large page on a worker") << 6000 << true;
}

void TestRowPages::decodesInOrder()
{
    QFETCH(int, count);
    QFETCH(bool, onWorker);

    const QByteArray body = replyBody(count);
    QCOMPARE(body.size() >= RowPages::workerBytes, onWorker);
    const QList<ProbeRow> rows = await(RowPages::decode<ProbeRow>({200, body, {}}));
    QCOMPARE(rows.size(), count);
    for (int i = 0; i < count; ++i) {
        QCOMPARE(rows.at(i).n, i);
        QCOMPARE(rows.at(i).thread != QThread::currentThread(), onWorker);
    }
}

void TestRowPages::failuresReachTheCaller_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("badRow");

    QTest::newRow("bad row in a small page") << replyBody(10, 7) << true;
    QTest::newRow("bad row in a large page") << replyBody(6000, 5999) << true;
    QTest::newRow("not JSON") << QByteArray("[{\"n\":1}") << false;
    QTest::newRow("an object, not a list") << QByteArray("{\"n\":1}") << false;
    QTest::newRow("large reply cut short") << replyBody(6000).chopped(1) << false;
}

void TestRowPages::failuresReachTheCaller()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, badRow);

    const Hosted::Response response{200, body, {}};
    if (badRow) {
        QVERIFY(TestSupport::failure<Json::DecodeError>(RowPages::decode<ProbeRow>(response)));
    } else {
        const auto error = TestSupport::failure<Hosted::BackendError>(RowPages::decode<ProbeRow>(response));
        QVERIFY(error);
        QCOMPARE(error->kind(), Hosted::BackendError::BadResponse);
    }
}

void TestRowPages::loadKeepsTheServersOrder()
{
    ProjectCache::clear();
    ProjectModel model(Backend::db(), project(), m_userId, QString(), QString());
    await(model.load());
    QCOMPARE(model.error(), std::nullopt);
    QCOMPARE(model.files().size(), 2500);
    QVERIFY(model.files().contains(QStringLiteral("f0000")));
    QVERIFY(model.files().contains(QStringLiteral("f2499")));
    // The chat keeps the order of its pages and of the rows within each.
    QCOMPARE(model.chat().size(), 2500);
    for (int i = 0; i < 2500; ++i)
        QCOMPARE(model.chat().at(i).id, QStringLiteral("m-%1").arg(i));
}

void TestRowPages::modelGoneWhileItsPagesDecode()
{
    // The load resumes after its decoding with the model gone; under the sanitizers a
    // touch of the model fails.
    // On a busy machine the decoding can start and end between two looks, and the load
    // then ends with the model still there; such a try is made again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        ProjectCache::clear();
        auto model = std::make_unique<ProjectModel>(Backend::db(), project(), m_userId, QString(), QString());
        auto load = model->load();
        while (QThreadPool::globalInstance()->activeThreadCount() == 0 && !load.isReady())
            QCoreApplication::processEvents();
        if (load.isReady()) {
            await(std::move(load));
            continue;
        }
        model.reset();
        await(std::move(load));
        QVERIFY(ProjectCache::snapshots().isEmpty());
        return;
    }
    QSKIP("Each load ended before its decoding could be caught running.");
}

QTEST_GUILESS_MAIN(TestRowPages)
#include "tst_row_pages.moc"
