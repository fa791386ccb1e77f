/*
 * Builds a gallery page of sample widgets with fixed data: a form sheet, button states, file
 * icons, story statuses, progress bars and previews. All of it happens in the constructor, which
 * adds one section after another to the column that pageColumn returns, so the order of the code
 * is the order on the page. The helpers node and story fill in just the fields the samples need.
 * Nothing is connected to the buttons here; they only show their looks. Sheet, Labeled, TextInput
 * and TextArea keep references to their styles, so the Styles object has to outlive the page.
 */
#include "controls_pane.h"

#include "gallery_p.h"

#include "core/rows/file_rows.h"
#include "views/forms/labeled.h"
#include "views/controls/push_button.h"
#include "views/forms/sheet.h"
#include "views/forms/text_area.h"
#include "views/forms/text_input.h"
#include "views/layouts/flow_layout.h"
#include "views/previews/preview_style.h"
#include "views/previews/quick_look_view.h"
#include "views/previews/web_frame.h"
#include "views/project/file_icon.h"
#include "views/stories/progress_bar.h"
#include "views/stories/status_menu.h"
#include "views/stories/status_pill.h"
#include "views/theme/styles.h"
#include "views/theme/icon.h"
#include "views/controls/push_button.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using Color::Token;

namespace {

// Makes a sample row whose name also serves as its id. storyType has three cases: nullopt leaves
// the row without a story, an empty string gives it a story without a type, and any other text
// becomes the story's type.
FileRow node(const QString &name, const QString &type = QStringLiteral("file"),
             std::optional<QString> kind = std::nullopt, std::optional<QString> storyType = std::nullopt)
{
    FileRow file;
    file.id = name;
    file.name = name;
    file.type = type;
    file.kind = std::move(kind);
    if (storyType) {
        file.story = StoryMeta();
        file.story->type = storyType->isEmpty() ? std::nullopt : storyType;
    }
    return file;
}

// Sets only the key and the status; the other fields keep their defaults.
StoryMeta story(const QString &key, const QString &status)
{
    StoryMeta meta;
    meta.key = key;
    meta.status = status;
    return meta;
}

} // namespace

ControlsPane::ControlsPane(const Styles &s, const PreviewStyle &previewStyle, const QString &files, const QString &title,
                           QWidget *parent)
    : QWidget(parent)
{
    const Tokens &c = s.colors;
    QVBoxLayout *layout = pageColumn(this, s, title);

    layout->addWidget(heading(s, QStringLiteral("Sheet and form fields")));
    // The three fields below show the ways to use Labeled: no hint, a hint that explains, and a
    // hint that marks the field as optional.
    auto *sheet = new Sheet(s.sheet, QStringLiteral("New project"),
                            QStringLiteral("A project holds the documents, stories and chat of one product. "
                                           "You can change its name and key later in its settings."),
                            480);
    auto *name = new TextInput(s.input);
    name->setText(QStringLiteral("Checkout revamp"));
    sheet->addContent(new Labeled(s.labeled, QStringLiteral("Name"), std::nullopt, name));
    auto *key = new TextInput(s.input);
    // A placeholder and no text, so this field shows the fainter colour next to the filled one
    // above.
    key->setPlaceholderText(QStringLiteral("CHK"));
    sheet->addContent(new Labeled(s.labeled, QStringLiteral("Key"), QStringLiteral("used in story keys"), key));
    auto *about = new TextArea(s.area);
    about->setPlainText(QStringLiteral("Guest checkout, saved cards and a one-page payment step "
                                       "for the web shop."));
    // The description asks for at least three lines of height even when its text needs fewer, and
    // stops growing at six.
    about->setLineRange(3, 6);
    sheet->addContent(new Labeled(s.labeled, QStringLiteral("Description"), QStringLiteral("optional"), about));
    // Import takes the leading end of the button row; the two actions follow behind the row's
    // stretch, in the order they are added.
    sheet->setLeading(new PushButton(s.quiet, QStringLiteral("Import…")));
    sheet->addAction(new PushButton(s.quiet, QStringLiteral("Cancel")));
    sheet->addAction(new PushButton(s.limeSmall, QStringLiteral("Create project")));
    // Replaces the maximum height that the sheet took from its style.
    sheet->setFixedHeight(470);
    layout->addWidget(sheet);

    auto *disabled = new PushButton(s.quiet, QStringLiteral("Remove"));
    disabled->setEnabled(false);
    auto *pressed = new PushButton(s.quiet, QStringLiteral("Pressed"));
    // Holds the button in its pressed state without a mouse, so that look can be seen at rest.
    pressed->setDown(true);
    layout->addLayout(row({new PushButton(s.quiet, QStringLiteral("Cancel")), pressed, disabled}));

    layout->addWidget(heading(s, QStringLiteral("File icons")));
    auto *icons = new QWidget;
    auto *flow = new FlowLayout(10, icons);
    // The first rows cover a folder, stories with and without a type, and files with a kind. From
    // Contract.pdf on, a row has only its name and the default type, so the extension is all that
    // tells the files apart, and the last one lacks even that.
    const FileRow nodes[] = {
        node(QStringLiteral("planning"), QStringLiteral("folder")),
        node(QStringLiteral("CHK-1 Guest checkout.md"), QStringLiteral("file"), QStringLiteral("markdown"),
             QStringLiteral("epic")),
        node(QStringLiteral("CHK-12 Saved cards.md"), QStringLiteral("file"), QStringLiteral("markdown"), QString()),
        node(QStringLiteral("Sprint board.board"), QStringLiteral("file"), QStringLiteral("board")),
        node(QStringLiteral("Checkout flow"), QStringLiteral("file"), QStringLiteral("figma")),
        node(QStringLiteral("PRD.md"), QStringLiteral("file"), QStringLiteral("markdown")),
        node(QStringLiteral("Contract.pdf")),
        node(QStringLiteral("Brief.docx")),
        node(QStringLiteral("Budget.xlsx")),
        node(QStringLiteral("Pitch.pptx")),
        node(QStringLiteral("Hero.png")),
        node(QStringLiteral("Demo.mov")),
        node(QStringLiteral("Interview.m4a")),
        node(QStringLiteral("prototype.html")),
        node(QStringLiteral("assets.zip")),
        node(QStringLiteral("schema.sql")),
        node(QStringLiteral("notes")),
    };
    for (const FileRow &file : nodes) {
        // Icon and name share one widget, so the flow layout wraps them together and never parts
        // them.
        auto *item = new QWidget;
        auto *itemLayout = new QHBoxLayout(item);
        itemLayout->setContentsMargins(0, 0, 0, 0);
        itemLayout->setSpacing(6);
        auto *icon = new QLabel;
        icon->setPixmap(Icon::symbol(FileIcon::symbol(&file), c[Token::muted], 16).pixmap(16, 16));
        itemLayout->addWidget(icon);
        itemLayout->addWidget(styledLabel(file.name, s.state.messageFont, c[Token::ink]));
        flow->addWidget(item);
    }
    layout->addWidget(icons);

    layout->addWidget(heading(s, QStringLiteral("Story status")));
    auto *pills = new QHBoxLayout;
    pills->setSpacing(8);
    for (const char *status : {"ready", "in_progress", "blocked", "in_review", "done", "waiting_on_client"})
        pills->addWidget(new StatusPill(s.statusPill, QString::fromLatin1(status)));
    pills->addStretch(1);
    layout->addLayout(pills);
    // The first two menus are made live and the third is left as constructed, which puts both
    // states side by side in the order the caption names them.
    auto *live = new StatusMenu(s.statusPill);
    live->setStory(QStringLiteral("chk-12"), story(QStringLiteral("CHK-12"), QStringLiteral("in_progress")));
    live->setLive(true);
    auto *review = new StatusMenu(s.statusPill);
    review->setStory(QStringLiteral("chk-14"), story(QStringLiteral("CHK-14"), QStringLiteral("in_review")));
    review->setLive(true);
    auto *readOnly = new StatusMenu(s.statusPill);
    readOnly->setStory(QStringLiteral("chk-9"), story(QStringLiteral("CHK-9"), QStringLiteral("blocked")));
    layout->addLayout(row({live, review, readOnly, caption(s, QStringLiteral("menus for a lead · a stakeholder's view"))}));

    auto *bars = new QVBoxLayout;
    bars->setSpacing(8);
    // The percentages are written by hand, not worked out from the labels: 13 of 21 is 61.9, given
    // as 62. Change a label and its number together. The three rows cover an empty, a partly
    // filled and a full bar.
    const std::pair<int, const char *> progress[] = {
        {0, "CHK-2 Saved cards · 0 of 13 points"},
        {62, "CHK-1 Guest checkout · 13 of 21 points"},
        {100, "CHK-3 Receipts · 8 of 8 points"},
    };
    for (const auto &[pct, label] : progress) {
        // The labels hold a middle dot, which is more than one byte in UTF-8, so fromLatin1 would
        // garble it. The status and file names in the other loops are plain ASCII.
        bars->addWidget(caption(s, QString::fromUtf8(label)));
        bars->addWidget(new ProgressBar(s.progress, pct, 6));
    }
    layout->addLayout(bars);

    layout->addWidget(heading(s, QStringLiteral("Previews")));
    auto *previews = new QHBoxLayout;
    previews->setSpacing(12);
    // The names are resolved against the files folder, which has to contain these four for the
    // previews to show them. The equal stretch shares the row's width evenly among them.
    for (const char *file : {"release-notes.txt", "hero.png", "standup.wav", "assets.zip"}) {
        auto *preview = new QuickLookView(previewStyle);
        preview->setUrl(QUrl::fromLocalFile(QDir(files).filePath(QString::fromLatin1(file))));
        preview->setFixedHeight(200);
        previews->addWidget(preview, 1);
    }
    layout->addLayout(previews);
    auto *web = new WebFrame;
    // The page is passed as a string, with %1 filled by the ink colour and %2 by brandText.
    // QColor::name() gives the #rrggbb form that CSS reads, so black would become #000000. A
    // further percent sign followed by a digit in this text, such as a CSS width of %3, would
    // count as a place marker too.
    web->setSource(WebFrame::Source::html(
        QStringLiteral("<body style='font:14px sans-serif;color:%1;margin:16px'>"
                       "<h3 style='margin:0 0 8px'>Checkout prototype</h3>"
                       "<p>Step 2 of 3: payment. <a href='https://example.com/figma/checkout' "
                       "style='color:%2'>Open the design</a></p>"
                       "<button style='padding:6px 14px'>Pay 42.00</button></body>")
            .arg(c[Token::ink].name(), c[Token::brandText].name())));
    web->setFixedHeight(140);
    layout->addWidget(web);
    // Takes the height left over on a tall page, so the sections stay together at the top.
    layout->addStretch(1);
}
