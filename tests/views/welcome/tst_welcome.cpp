// The welcome flow's step markers and its preview.

#include "views/theme/styles.h"
#include "views/welcome/welcome_preview.h"
#include "views/welcome/welcome_progress.h"

#include <QTest>

Q_DECLARE_METATYPE(WelcomeStep)
Q_DECLARE_METATYPE(WelcomePreview::Inputs)
Q_DECLARE_METATYPE(Color::Token)

using Color::Token;

namespace {

People::Joinable team(qint64 members, std::optional<QString> invitedBy, const QString &color = QStringLiteral("st-blue"))
{
    People::Joinable joinable;
    joinable.workspace_id = QStringLiteral("w1");
    joinable.name = QStringLiteral("Northwind");
    joinable.color = color;
    joinable.members = members;
    joinable.invited_by = std::move(invitedBy);
    joinable.via = QStringLiteral("invite");
    return joinable;
}

WelcomePreview::Inputs inputs(const QString &name, const QStringList &emails = {},
                              WelcomeStep step = WelcomeStep::create, std::optional<People::Joinable> joinable = {})
{
    return {name, std::move(joinable), QStringLiteral("AA"), emails, step};
}

QStringList addresses(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list.append(QStringLiteral("p%1@acme.io").arg(i));
    return list;
}

} // namespace

class TestWelcome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void progressMarkers_data();
    void progressMarkers();
    void progressNarrowShowsOnlyTheCurrentLabel();
    void previewCard_data();
    void previewCard();
    void previewFadesTheCardInWhenTheStepChanges();

private:
    Styles m_styles = Styles::build(Appearance::light);
};

void TestWelcome::progressMarkers_data()
{
    QTest::addColumn<WelcomeStep>("step");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<Token>>("lines");
    const QList<Token> first{Token::lineStrong, Token::lineStrong};
    const QStringList atFirst{"Workspace, current", "Team", "First project"};
    QTest::newRow("loading") << WelcomeStep::loading << atFirst << first;
    QTest::newRow("join") << WelcomeStep::join << atFirst << first;
    QTest::newRow("create") << WelcomeStep::create << atFirst << first;
    QTest::newRow("invite") << WelcomeStep::invite << QStringList{"Workspace, done", "Team, current", "First project"}
                            << QList<Token>{Token::brandText, Token::lineStrong};
    QTest::newRow("project") << WelcomeStep::project
                             << QStringList{"Workspace, done", "Team, done", "First project, current"}
                             << QList<Token>{Token::brandText, Token::brandText};
}

void TestWelcome::progressMarkers()
{
    QFETCH(WelcomeStep, step);
    QFETCH(QStringList, names);
    QFETCH(QList<Token>, lines);
    // Set from another step, as the flow does.
    WelcomeProgress progress(m_styles.colors, step == WelcomeStep::project ? WelcomeStep::create : WelcomeStep::project);
    progress.setStep(step);
    progress.resize(progress.sizeHint());
    QStringList shown;
    for (QWidget *marker : progress.markers())
        shown.append(marker->accessibleName());
    QCOMPARE(shown, names);
    QCOMPARE((QList<Token>{progress.lineColor(1), progress.lineColor(2)}), lines);
    for (int i = 0; i < 3; ++i)
        QVERIFY(progress.labelShown(i));
}

void TestWelcome::progressNarrowShowsOnlyTheCurrentLabel()
{
    WelcomeProgress progress(m_styles.colors, WelcomeStep::invite);
    QVERIFY(progress.minimumSizeHint().width() < progress.sizeHint().width());
    progress.resize(progress.sizeHint().width() - 1, progress.sizeHint().height());
    QCOMPARE((QList<bool>{progress.labelShown(0), progress.labelShown(1), progress.labelShown(2)}),
             (QList<bool>{false, true, false}));
    QCOMPARE(progress.markers().size(), 3);
    QCOMPARE(progress.markers().at(1)->accessibleName(), QStringLiteral("Team, current"));
    progress.resize(progress.sizeHint());
    QVERIFY(progress.labelShown(0) && progress.labelShown(2));
}

void TestWelcome::previewCard_data()
{
    QTest::addColumn<WelcomePreview::Inputs>("in");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<Token>("tile");
    QTest::addColumn<bool>("darkText");
    QTest::addColumn<int>("heads");
    QTest::addColumn<QString>("you");
    QTest::addColumn<QString>("teamChip");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QString>("more");
    QTest::addColumn<QString>("projects");

    const QString admin = "You · admin";
    const QStringList sixChips{"P1 p1", "P2 p2", "P3 p3", "P4 p4", "P5 p5", "P6 p6"};
    QTest::newRow("empty name") << inputs({}) << "Your workspace" << true << "YW" << Token::brand << true << 1 << admin
                                << QString() << QStringList() << QString() << "Nothing yet";
    QTest::newRow("blanks only: the placeholder, not muted")
        << inputs(" \t ") << "Your workspace" << false << "YW" << Token::brand << true << 1 << admin << QString()
        << QStringList() << QString() << "Nothing yet";
    QTest::newRow("padded name keeps its blanks")
        << inputs("  Acme Labs ") << "  Acme Labs " << false << "AL" << Token::brand << true << 1 << admin << QString()
        << QStringList() << QString() << "Nothing yet";
    QTest::newRow("six addresses, no more-text")
        << inputs("Acme", addresses(6)) << "Acme" << false << "AC" << Token::brand << true << 7 << admin << QString()
        << sixChips << QString() << "Nothing yet";
    QTest::newRow("seven addresses")
        << inputs("Acme", addresses(7)) << "Acme" << false << "AC" << Token::brand << true << 8 << admin << QString()
        << sixChips << "+1 more" << "Nothing yet";
    QTest::newRow("nine addresses on the project step")
        << inputs("Acme", addresses(9), WelcomeStep::project) << "Acme" << false << "AC" << Token::brand << true << 10
        << admin << QString() << sixChips << "+3 more" << "Your first project";
    QTest::newRow("no @, and @ first")
        << inputs("Acme", {"nobody", "@acme.io"}) << "Acme" << false << "AC" << Token::brand << true << 3 << admin
        << QString() << QStringList{"NO nobody", "@A acme.io"} << QString() << "Nothing yet";
    const QString joining = "You · joining";
    const QString projects = "Northwind's projects, once you join";
    QTest::newRow("one member who invited the user")
        << inputs("Northwind", {}, WelcomeStep::join, team(1, "Ada Byron")) << "Northwind" << false << "NO"
        << Token::stBlue << false << 2 << joining << "Ada Byron" << QStringList() << QString() << projects;
    QTest::newRow("no members") << inputs("Northwind", {}, WelcomeStep::join, team(0, {})) << "Northwind" << false
                                << "NO" << Token::stBlue << false << 1 << joining << "0 teammates" << QStringList()
                                << QString() << projects;
    QTest::newRow("several members and an inviter")
        << inputs("Northwind", {}, WelcomeStep::join, team(5, "Ada Byron")) << "Northwind" << false << "NO"
        << Token::stBlue << false << 6 << joining << "5 teammates, including Ada" << QStringList() << QString()
        << projects;
    QTest::newRow("one member, no inviter") << inputs("Northwind", {}, WelcomeStep::join, team(1, {})) << "Northwind"
                                            << false << "NO" << Token::stBlue << false << 2 << joining << "1 teammate"
                                            << QStringList() << QString() << projects;
    QTest::newRow("unknown colour: brand tile, white initials")
        << inputs("Northwind", {}, WelcomeStep::join, team(2, {}, "st-mauve")) << "Northwind" << false << "NO"
        << Token::brand << false << 3 << joining << "2 teammates" << QStringList() << QString() << projects;
    QTest::newRow("brand colour: dark initials")
        << inputs("Northwind", {}, WelcomeStep::join, team(2, {}, "bg-brand")) << "Northwind" << false << "NO"
        << Token::brand << true << 3 << joining << "2 teammates" << QStringList() << QString() << projects;
}

void TestWelcome::previewCard()
{
    QFETCH(WelcomePreview::Inputs, in);
    QFETCH(QString, title);
    QFETCH(bool, muted);
    QFETCH(QString, initials);
    QFETCH(Token, tile);
    QFETCH(bool, darkText);
    QFETCH(int, heads);
    QFETCH(QString, you);
    QFETCH(QString, teamChip);
    QFETCH(QStringList, chips);
    QFETCH(QString, more);
    QFETCH(QString, projects);

    WelcomePreview preview(m_styles.colors);
    preview.resize(700, 800);
    preview.setInputs(in);
    const WelcomePreview::Card &card = preview.shown();
    QCOMPARE(card.title, title);
    QCOMPARE(card.titleMuted, muted);
    QCOMPARE(card.initials, initials);
    QCOMPARE(card.tileFill, tile);
    QCOMPARE(card.tileDarkText, darkText);
    QCOMPARE(card.headCount, heads);
    QCOMPARE(card.youText, you);
    QCOMPARE(card.teamText.value_or(QString()), teamChip);
    QStringList names;
    for (const WelcomePreview::Invitee &invitee : card.invitees)
        names.append(invitee.monogram + u' ' + invitee.name);
    QCOMPARE(names, chips);
    QCOMPARE(card.more, more);
    QCOMPARE(card.projectsTitle, projects);
    QCOMPARE(card.highlighted, in.step == WelcomeStep::project);
    // The card stands centred in the pane, within its padding.
    const QRect place = preview.cardGeometry();
    QCOMPARE(place.width(), 480);
    QCOMPARE(place.center().x(), preview.rect().center().x());
}

void TestWelcome::previewFadesTheCardInWhenTheStepChanges()
{
    WelcomePreview preview(m_styles.colors);
    preview.resize(600, 700);
    preview.show();
    preview.setInputs(inputs("Acme", {}, WelcomeStep::loading));
    QCOMPARE(preview.cardOpacity(), 0.0);
    preview.setInputs(inputs("Acme", {}, WelcomeStep::create));
    QTRY_COMPARE(preview.cardOpacity(), 1.0);
    // Typing changes nothing of the fade.
    preview.setInputs(inputs("Acme Labs", {}, WelcomeStep::create));
    QCOMPARE(preview.cardOpacity(), 1.0);
    // A narrow pane gives the card its width less the padding.
    preview.resize(400, 700);
    QCOMPARE(preview.cardGeometry().width(), 400 - 112);
}

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
