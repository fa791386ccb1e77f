// Times the chat panel over 5,000 generated messages (user bubbles with attachments,
// replies with steps, markdown with code and tables, drafts, choices and upload cards):
// opening to the first complete paint, scrolling from the end to the top a page at a
// time, and streaming a 300-frame reply that grows to 4 KB; each step until the window
// has painted it. CPU time of the main thread, offscreen; also the most row views
// alive at once.
//
//   bench_chat [runs]

#include "thread_time.h"

#include "core/chat/chat_upload.h"
#include "core/backend/backend.h"
#include "core/project/project_model.h"
#include "core/text/when.h"
#include "views/chat/chat_list.h"
#include "views/chat/chat_styles.h"
#include "views/chat/chat_view.h"
#include "views/chat/message_view.h"
#include "bench_start.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextStream>

namespace {

// One id serves as message owner, project member and signed-in user, so the panel shows the
// questions as the user's own.
const QString meId = QStringLiteral("bench-user");

const QString replyMarkdown = QStringLiteral(
    "Here is what I found in the brief.\n\n"
    "## Checkout\n\n"
    "- Saved cards come first\n- Then the guest flow\n\n"
    "```cpp\nint total(const Cart &cart) { return cart.sum(); }\n```\n\n"
    "| Story | Points | Status |\n|---|---|---|\n| SHOP-1 | 3 | Ready |\n| SHOP-2 | 5 | Blocked |\n\n"
    "Shall I draft the next story?");

// The record varies with i alone: sizes run from 1 KiB to 900 KiB and start over, and each third
// number gives a record that still asks where to go. generate() calls this for even question rows
// and odd reply rows, so the ids built from i cannot collide.
ChatUpload upload(int i)
{
    ChatUpload record;
    record.id = QStringLiteral("up-%1").arg(i);
    record.name = QStringLiteral("attachment-%1.pdf").arg(i);
    record.size = 1024 * (i % 900 + 1);
    record.mime = QStringLiteral("application/pdf");
    record.status = i % 3 ? QStringLiteral("filed") : QStringLiteral("ask");
    record.summary = QStringLiteral("A PDF about the checkout.");
    record.options = {UploadTarget::root(), UploadTarget::newFolder(QStringLiteral("research"))};
    // Reads the last option, so options must be filled first. The suggestion and the pick are then
    // both the new "research" folder.
    record.suggestion = record.options.last();
    record.picked = record.suggestion;
    record.automatic = true;
    return record;
}

//! The chat and its upload records.
std::pair<QList<ChatMessage>, QHash<QString, QJsonValue>> generate(int count)
{
    QList<ChatMessage> chat;
    QHash<QString, QJsonValue> uploads;
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 0; i < count; ++i) {
        ChatMessage message;
        // Padding to five digits keeps text order equal to number order, m-00999 before m-01000,
        // up to 99,999 messages.
        message.id = QStringLiteral("m-%1").arg(i, 5, 10, QLatin1Char('0'));
        message.ownerId = meId;
        // Half a minute apart, 5,000 messages span about 42 hours from 30 days ago, so the
        // streaming reply dated now comes after them.
        message.at = When::fractional(start.addSecs(i * 30));
        if (i % 2 == 0) {
            message.role = QStringLiteral("user");
            message.text = QStringLiteral("Question %1: what does the brief say about the checkout?").arg(i);
            if (i % 10 == 0) {
                const ChatUpload record = upload(i);
                // The message keeps just the record's id. The record itself goes into the second
                // map under the same id, and the two must match for the attachment to be found.
                uploads.insert(record.id, record.toJson());
                message.attachments = {record.id};
            }
        } else {
            message.role = QStringLiteral("assistant");
            message.text = replyMarkdown;
            message.steps = QStringList{QStringLiteral("Reading the brief"), QStringLiteral("Checking the stories")};
            QList<ChatCard> cards;
            if (i % 7 == 1)
                cards.append(ChatCard{ChatCard::Drafts{{{QStringLiteral("f-%1").arg(i), QStringLiteral("docs/brief.md"), 2,
                                                          QStringLiteral("copy")}}}});
            if (i % 11 == 1) {
                const ChatUpload record = upload(i);
                uploads.insert(record.id, record.toJson());
                cards.append(ChatCard{ChatCard::Upload{record.id}});
            }
            if (i == count - 1)
                cards.append(ChatCard{ChatCard::Choices{{QStringLiteral("Yes"), QStringLiteral("No")}}});
            if (!cards.isEmpty())
                message.cards = cards;
        }
        chat.append(message);
    }
    return {chat, uploads};
}

// Takes a copy because it sorts, which leaves the caller's times in the order they were measured.
// The index is the share of the count, cut to a whole number: 0.5 of 300 values gives index 150. A
// share of 1.0 would give 300, one past the end, so it is held at 299, the largest value. There
// must be at least one value.
double percentile(std::vector<double> times, double at)
{
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(at * double(times.size())))];
}

} // namespace

int main(int argc, char **argv)
{
    // Comes before QApplication because Qt reads its environment variables, such as the choice of
    // platform, while the application object is built.
    BenchStart::environment();
    QApplication app(argc, argv);
    const int runs = BenchStart::runs(argc, argv);
    QTextStream out(stdout);
    const BenchStart::Offline offline;

    Project project;
    project.id = QStringLiteral("bench-project");
    project.name = QStringLiteral("Vantoly Shop");
    project.members = {Member{meId, {Role::po}, true}};
    ProjectModel model(*Backend::offlineClient(QCoreApplication::instance()), project,
                       meId, QStringLiteral("bench"), QStringLiteral("Bench"));
    const auto [chat, uploads] = generate(5000);
    // The model is filled before any view exists, so the first timing covers opening on finished
    // data and not the handling of changes.
    model.setChat(chat);
    model.setRecords({{QStringLiteral("upload"), uploads}});
    model.setLoaded(true);
    const ChatStyles styles = ChatStyles::build(Appearance::light);
    const QSize size(420, 900);

    // Each run builds a fresh view and destroys it at the end of the lambda, so taking it down
    // counts too. processEvents() delivers the events that show() has queued, and grab() then
    // forces a full render even without a visible screen.
    const double open = medianMilliseconds(runs, [&] {
        ChatView view(styles, model, {}, true);
        view.resize(size);
        view.show();
        QCoreApplication::processEvents();
        view.grab();
    });

    // A second view, opened outside the timing, stays alive for both the scrolling and the
    // streaming.
    ChatView view(styles, model, {}, true);
    view.resize(size);
    view.show();
    QCoreApplication::processEvents();
    view.grab();
    QScrollBar *bar = view.list()->verticalScrollBar();
    std::vector<double> steps;
    // Starts from the rows built on opening and is raised after each scroll step and each frame,
    // so it covers this view's whole run.
    qsizetype mostRows = view.list()->rowViews().size();
    qsizetype rowsOnScreen = 0;
    while (bar->value() > 0) {
        const double start = threadMilliseconds();
        // The scroll bar stops at its minimum, so the last step may be shorter than a page and
        // still ends the loop at 0.
        bar->setValue(bar->value() - bar->pageStep());
        // The window paints what changed, as on screen.
        QCoreApplication::processEvents();
        // The clock stops before the rows are counted, which keeps the bookkeeping below out of
        // the figures.
        steps.push_back(threadMilliseconds() - start);
        mostRows = std::max(mostRows, view.list()->rowViews().size());
        qsizetype onScreen = 0;
        // Adds 1 for each row that touches the viewport, even partly. Rows kept alive above or
        // below it add 0, which is how this count differs from mostRows.
        for (const MessageView *row : view.list()->rowViews())
            onScreen += row->geometry().intersects(view.list()->viewport()->rect());
        rowsOnScreen = std::max(rowsOnScreen, onScreen);
    }

    // A reply streaming in at the end, frame by frame.
    ChatMessage streaming;
    streaming.id = QStringLiteral("m-streaming");
    streaming.ownerId = meId;
    streaming.role = QStringLiteral("assistant");
    streaming.streaming = true;
    streaming.at = When::fractional(QDateTime::currentDateTimeUtc());
    // The reply joins the chat once, without text. The frames below reach it through the live map
    // under the same id, so the chat list itself is not changed again.
    model.changeChat({streaming.id}, [&streaming](QList<ChatMessage> &messages) { messages.append(streaming); });
    QCoreApplication::processEvents();
    QString full;
    while (full.size() < 4096)
        full += replyMarkdown + QStringLiteral("\n\n");
    // The loop adds whole copies and overshoots, so the cut brings the text to exactly 4,096
    // characters.
    full.truncate(4096);
    std::vector<double> frames;
    for (int i = 1; i <= 300; ++i) {
        LiveFrame frame;
        frame.id = streaming.id;
        frame.seq = i;
        frame.steps = QStringList{QStringLiteral("Reading the brief")};
        // A frame carries the whole text so far, not the new part. Multiplying before dividing
        // matters in whole numbers: frame 1 gets 4096 / 300 = 13 characters, frame 150 gets 2,048
        // and frame 300 all of them, while i / 300 first would give 0 until the last frame. The
        // cut is made before the clock starts.
        frame.text = full.left(full.size() * i / 300);
        const double start = threadMilliseconds();
        model.setLive({{streaming.id, frame}});
        QCoreApplication::processEvents();
        frames.push_back(threadMilliseconds() - start);
        mostRows = std::max(mostRows, view.list()->rowViews().size());
    }

    out << "chat of 5,000 messages, " << size.width() << "x" << size.height() << ", CPU ms of the main thread\n";
    out << "open to first complete paint (median of " << runs << "): " << open << "\n";
    out << "scroll end to top, " << steps.size() << " pages: median " << percentile(steps, 0.5) << ", p95 "
        << percentile(steps, 0.95) << ", max " << percentile(steps, 1.0) << "\n";
    out << "stream 300 frames to 4 KB: median " << percentile(frames, 0.5) << ", p95 " << percentile(frames, 0.95)
        << ", max " << percentile(frames, 1.0) << "\n";
    out << "row views alive at most: " << mostRows << " (at most " << rowsOnScreen << " on one screen)\n";
    return 0;
}
