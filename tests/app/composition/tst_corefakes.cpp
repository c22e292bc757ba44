#include "FakeSingletons.h"
#include "SettingsSandbox.h"
#include "common/SystemAppClock.h"
#include "composition/Composition.h"
#include "composition/CoreSingletons.h"
#include "games/GameFilter.h"
#include "games/GameModel.h"
#include "history/HistoryModel.h"
#include "shell/AppShell.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// Each fake the QML suites read in place of a Quorvel.Core singleton, held
// against the class it stands in for through the meta-object system: a member
// renamed, dropped or added on one side would otherwise leave every suite
// passing against a fake the program no longer matches.
//
// Two checks per singleton. What the fake declares in its own file (not
// what it inherits from FakeBase or ListModel) is on the class, of the same
// kind: a property on a property, a function on a public slot or invokable, a
// signal on a signal, with as many parameters. And what the pages under qml/
// read on the singleton (`Name.member`, or a handler in a Connections whose
// target it is) the class has, and the fake too, of the same kind.
//
// A fake's own helpers stay out by one rule: a name FakeBase.qml declares (the
// recording of calls, reset() and the fakeOnly list) is the bench's wherever a
// fake declares it, and so is every name a fake lists in its fakeOnly
// property (the fillers and triggers only tests call). Such a name may not be
// the class's: it would hide a member from the comparison. The change signal
// QML makes for every property counts as declared only where a page handles
// it, since only there can it differ from the class's.
//
// A singleton a page hands to a view as its model is read through its roles
// too, which no meta-object lists: the fake's rows carry the roles the class
// names, no more and no fewer.

namespace {

enum class Kind { Property, Function, Signal };

struct Member {
    QString name;
    Kind kind;
    int parameters;
};

using Members = QList<Member>;

QString kindText(Kind kind)
{
    switch (kind) {
    case Kind::Property:
        return QStringLiteral("property");
    case Kind::Function:
        return QStringLiteral("function");
    case Kind::Signal:
        return QStringLiteral("signal");
    }
    return {};
}

QString describe(const Member& member)
{
    if (member.kind == Kind::Property)
        return QStringLiteral("property %1").arg(member.name);
    return QStringLiteral("%1 %2 (%3 parameters)").arg(kindText(member.kind), member.name).arg(member.parameters);
}

// What QML can reach of a method: a signal, or a public slot or invokable.
std::optional<Kind> methodKind(const QMetaMethod& method)
{
    if (method.methodType() == QMetaMethod::Signal)
        return Kind::Signal;
    if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Constructor)
        return std::nullopt;
    return Kind::Function;
}

// The members of type from the given offsets on: 0 for all it has, its own
// offsets for those its own level declares.
Members membersFrom(const QMetaObject& type, int propertyOffset, int methodOffset)
{
    Members members;
    for (int i = propertyOffset; i < type.propertyCount(); ++i)
        members.append({QString::fromLatin1(type.property(i).name()), Kind::Property, 0});
    for (int i = methodOffset; i < type.methodCount(); ++i) {
        const QMetaMethod method = type.method(i);
        if (const std::optional<Kind> kind = methodKind(method))
            members.append({QString::fromLatin1(method.name()), *kind, method.parameterCount()});
    }
    return members;
}

Members allMembers(const QMetaObject& type)
{
    return membersFrom(type, 0, 0);
}

QSet<QString> namesOf(const Members& members)
{
    QSet<QString> names;
    for (const Member& member : members)
        names.insert(member.name);
    return names;
}

bool hasMatch(const Members& members, const Member& wanted)
{
    return std::any_of(members.cbegin(), members.cend(), [&](const Member& member) {
        return member.name == wanted.name && member.kind == wanted.kind && member.parameters == wanted.parameters;
    });
}

// The change signals QML made for the properties type's own level declares.
QSet<QString> ownNotifySignals(const QMetaObject& type)
{
    QSet<QString> names;
    for (int i = type.propertyOffset(); i < type.propertyCount(); ++i) {
        const QMetaProperty property = type.property(i);
        if (property.hasNotifySignal())
            names.insert(QString::fromLatin1(property.notifySignal().name()));
    }
    return names;
}

QSet<QString> fakeOnlyNames(const QObject& fake)
{
    const QStringList names = fake.property("fakeOnly").toStringList();
    return {names.cbegin(), names.cend()};
}

// A fake beside its class and what the pages read on their singleton.
struct Pairing {
    const QObject* fake;
    const QMetaObject* real;
    QSet<QString> pageReads;
    QSet<QString> benchNames;
};

// What the fake declares that its class lacks or has as another kind.
QStringList declaredButNotOnClass(const Pairing& pair)
{
    const QMetaObject& type = *pair.fake->metaObject();
    const QSet<QString> unhandledNotifies = ownNotifySignals(type) - pair.pageReads;
    const Members real = allMembers(*pair.real);
    QStringList problems;
    for (const Member& member : membersFrom(type, type.propertyOffset(), type.methodOffset())) {
        if (pair.benchNames.contains(member.name) || fakeOnlyNames(*pair.fake).contains(member.name))
            continue;
        if (member.kind == Kind::Signal && unhandledNotifies.contains(member.name))
            continue;
        if (!hasMatch(real, member))
            problems.append(QStringLiteral("the fake's %1 is not one of %2").arg(describe(member), pair.real->className()));
    }
    return problems;
}

// What the pages read on the singleton that the fake lacks, or the class: a
// page reading what only the fake has passes its suite and fails in the
// program. A member with default arguments is there once for each count it
// takes, and the fake needs to match one.
QStringList readButNotOnFake(const Pairing& pair)
{
    const Members fake = allMembers(*pair.fake->metaObject());
    const Members real = allMembers(*pair.real);
    QStringList problems;
    for (const QString& name : pair.pageReads) {
        Members overloads;
        std::copy_if(real.cbegin(), real.cend(), std::back_inserter(overloads),
                     [&](const Member& member) { return member.name == name; });
        const bool matched = std::any_of(overloads.cbegin(), overloads.cend(),
                                         [&](const Member& member) { return hasMatch(fake, member); });
        if (overloads.isEmpty())
            problems.append(QStringLiteral("the pages read %1 on %2, which has no such member")
                                .arg(name, pair.real->className()));
        else if (!matched)
            problems.append(QStringLiteral("the pages read %1's %2, which the fake lacks")
                                .arg(pair.real->className(), describe(overloads.first())));
    }
    return problems;
}

// The names a fake marks as the bench's that are not its own, or that are its class's.
QStringList misusedBenchNames(const Pairing& pair)
{
    const QSet<QString> fake = namesOf(allMembers(*pair.fake->metaObject()));
    const QSet<QString> real = namesOf(allMembers(*pair.real));
    QStringList problems;
    for (const QString& name : fakeOnlyNames(*pair.fake)) {
        if (!fake.contains(name))
            problems.append(QStringLiteral("fakeOnly lists %1, which the fake does not have").arg(name));
    }
    for (const QString& name : pair.benchNames | fakeOnlyNames(*pair.fake)) {
        if (real.contains(name))
            problems.append(QStringLiteral("%1 is marked as the fake's own, but %2 has it too").arg(name, pair.real->className()));
    }
    return problems;
}

// The handlers of a Connections block that starts at from: signal names by target.
void readConnections(const QString& text, qsizetype from, QHash<QString, QSet<QString>>& reads)
{
    qsizetype end = text.indexOf(QLatin1Char('{'), from);
    for (int depth = 0; end < text.size(); ++end) {
        depth += text.at(end) == QLatin1Char('{') ? 1 : text.at(end) == QLatin1Char('}') ? -1 : 0;
        if (depth == 0)
            break;
    }
    const QString block = text.mid(from, end - from);
    static const QRegularExpression target(QStringLiteral("\\btarget\\s*:\\s*(\\w+)"));
    static const QRegularExpression handler(QStringLiteral("\\bfunction\\s+on([A-Z]\\w*)\\s*\\("));
    const QString name = target.match(block).captured(1);
    for (const QRegularExpressionMatch& match : handler.globalMatch(block)) {
        QString signal = match.captured(1);
        signal[0] = signal.at(0).toLower();
        reads[name].insert(signal);
    }
}

// How the pages use the singletons: what they read on each by name, and which
// they hand to a view as its model.
struct PageUses {
    QHash<QString, QSet<QString>> reads;
    QSet<QString> models;
};

PageUses pageUses(const QString& folder)
{
    static const QRegularExpression member(QStringLiteral("(?<![\\w.])([A-Z]\\w*)\\.(\\w+)"));
    static const QRegularExpression connections(QStringLiteral("\\bConnections\\s*\\{"));
    static const QRegularExpression model(QStringLiteral("\\bmodel\\s*:\\s*([A-Z]\\w*)\\s*$"),
                                          QRegularExpression::MultilineOption);
    PageUses uses;
    QDirIterator files(folder, {QStringLiteral("*.qml"), QStringLiteral("*.js")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        for (const QRegularExpressionMatch& match : member.globalMatch(text))
            uses.reads[match.captured(1)].insert(match.captured(2));
        for (const QRegularExpressionMatch& match : connections.globalMatch(text))
            readConnections(text, match.capturedStart(), uses.reads);
        for (const QRegularExpressionMatch& match : model.globalMatch(text))
            uses.models.insert(match.captured(1));
    }
    return uses;
}

QSet<QByteArray> roleSet(const QAbstractItemModel& model)
{
    const QList<QByteArray> roles = model.roleNames().values();
    return {roles.cbegin(), roles.cend()};
}

QStringList roleList(const QSet<QByteArray>& roles)
{
    QStringList names;
    for (const QByteArray& role : roles)
        names.append(QString::fromLatin1(role));
    names.sort();
    return names;
}

// The published model whose roles a list fake is held against, made on its
// own: each class's roles are fixed, whatever it holds.
using RealModel = std::function<std::unique_ptr<QAbstractItemModel>()>;

QHash<QString, RealModel> realModels()
{
    return {
        {QStringLiteral("History"), [] { return std::make_unique<HistoryModel>(nullptr); }},
        {QStringLiteral("Library"),
         [] {
             static const SystemAppClock clock;
             auto games = std::make_unique<GameModel>(nullptr, clock);
             auto filter = std::make_unique<GameFilter>(games.get());
             games.release()->setParent(filter.get());
             return std::unique_ptr<QAbstractItemModel>(std::move(filter));
         }},
    };
}

QString joined(const QStringList& problems)
{
    return QLatin1Char('\n') + problems.join(QLatin1Char('\n'));
}

} // namespace

class TestCoreFakes : public QObject {
    Q_OBJECT

public:
    // The sandbox only has to outlive the tests.
    explicit TestCoreFakes(const SettingsSandbox&) {}

private Q_SLOTS:
    void initTestCase();

    void fakeDeclaresOnlyWhatItsClassHas_data() { singletonRows(); }
    void fakeDeclaresOnlyWhatItsClassHas();
    void fakeHasWhatThePagesRead_data() { singletonRows(); }
    void fakeHasWhatThePagesRead();
    void fakeMarksOnlyItsOwnHelpers_data() { singletonRows(); }
    void fakeMarksOnlyItsOwnHelpers();

    void listFakeHasTheClassRoles_data();
    void listFakeHasTheClassRoles();

    void comparisonCatchesDrift_data();
    void comparisonCatchesDrift();

    void resetAllReachesEveryFake();

private:
    void singletonRows(const std::function<bool(const QString&)>& wanted = {});
    void verifyRow(QStringList (*check)(const Pairing&));
    std::unique_ptr<QObject> create(const QUrl& url);

    QQmlEngine m_engine;
    FakeSingletons m_fakes;
    std::unique_ptr<QObject> m_fakeBase;
    QSet<QString> m_benchNames;
    PageUses m_pages;
};

std::unique_ptr<QObject> TestCoreFakes::create(const QUrl& url)
{
    QQmlComponent component(&m_engine, url);
    std::unique_ptr<QObject> object(component.create());
    if (object == nullptr)
        qWarning().noquote() << component.errorString();
    return object;
}

void TestCoreFakes::initTestCase()
{
    m_fakes.registerCore(&m_engine);
    m_fakeBase = create(FakeSingletons::fakeBaseUrl());
    QVERIFY(m_fakeBase != nullptr);
    const QMetaObject& base = *m_fakeBase->metaObject();
    m_benchNames = namesOf(membersFrom(base, base.propertyOffset(), base.methodOffset())) | ownNotifySignals(base);
    m_pages = pageUses(QStringLiteral(QUORVEL_QML_SOURCE_DIR));
    // The scan reads what the pages read: a page that stops being found
    // would make every comparison with them pass.
    QVERIFY(m_pages.reads.value(QStringLiteral("Conn")).contains(QStringLiteral("connected")));
    QVERIFY(m_pages.reads.value(QStringLiteral("Auth")).contains(QStringLiteral("passwordChangeFinished")));
    QVERIFY(m_pages.models.contains(QStringLiteral("History")));
}

// A row for each faked singleton, or for those of them that also pass wanted.
void TestCoreFakes::singletonRows(const std::function<bool(const QString&)>& wanted)
{
    QTest::addColumn<const QMetaObject*>("real");
    const std::vector<const char*> faked = FakeSingletons::fakedNames();
    CoreSingletons::forEach([&]<typename Row>() {
        const bool isFaked = std::find(faked.cbegin(), faked.cend(), Row::name) != faked.cend();
        if (isFaked && (!wanted || wanted(QLatin1String(Row::name))))
            QTest::newRow(Row::name) << &Row::Class::staticMetaObject;
    });
}

// The row's fake beside its class; no problem found by check.
void TestCoreFakes::verifyRow(QStringList (*check)(const Pairing&))
{
    QFETCH(const QMetaObject*, real);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const Pairing pair{m_fakes.fake(qPrintable(name)), real, m_pages.reads.value(name), m_benchNames};
    QVERIFY(pair.fake != nullptr);
    const QStringList problems = check(pair);
    QVERIFY2(problems.isEmpty(), qPrintable(joined(problems)));
}

void TestCoreFakes::fakeDeclaresOnlyWhatItsClassHas()
{
    verifyRow(declaredButNotOnClass);
}

void TestCoreFakes::fakeHasWhatThePagesRead()
{
    verifyRow(readButNotOnFake);
}

void TestCoreFakes::fakeMarksOnlyItsOwnHelpers()
{
    verifyRow(misusedBenchNames);
}

// Every singleton a page hands to a view as its model; one the test has no
// real model for fails rather than going unchecked.
void TestCoreFakes::listFakeHasTheClassRoles_data()
{
    singletonRows([&](const QString& name) { return m_pages.models.contains(name); });
}

void TestCoreFakes::listFakeHasTheClassRoles()
{
    QFETCH(const QMetaObject*, real);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const RealModel make = realModels().value(name);
    QVERIFY2(make, qPrintable(QStringLiteral("no real %1 to read the roles of").arg(real->className())));
    const std::unique_ptr<QAbstractItemModel> model = make();
    QCOMPARE(model->metaObject(), real);

    // One row of the fake's defaults holds every role it gives a row.
    auto* fake = qobject_cast<QAbstractItemModel*>(m_fakes.fake(qPrintable(name)));
    QVERIFY(fake != nullptr);
    QQmlComponent filler(&m_engine);
    filler.setData(QStringLiteral("import QtQml\nimport Quorvel.Core\nQtObject { Component.onCompleted: %1.setRows([{}]) }")
                       .arg(name)
                       .toUtf8(),
                   QUrl());
    const std::unique_ptr<QObject> filled(filler.create());
    QVERIFY2(filled != nullptr, qPrintable(filler.errorString()));
    const QSet<QByteArray> fakeRoles = roleSet(*fake);
    QVERIFY(QMetaObject::invokeMethod(fake, "reset"));

    const QSet<QByteArray> realRoles = roleSet(*model);
    QVERIFY2(fakeRoles == realRoles, qPrintable(QStringLiteral("the fake's rows carry %1, %2 names %3")
                                                    .arg(roleList(fakeRoles).join(QLatin1Char(' ')), real->className(),
                                                         roleList(realRoles).join(QLatin1Char(' ')))));
}

// Fakes of the route session made in the test, each drifted in one way from
// ConnectionController as pages read it (connected, selectGame and
// gameChanged); the one in step is not. A row may have the pages read more.
void TestCoreFakes::comparisonCatchesDrift_data()
{
    QTest::addColumn<QStringList>("members");
    QTest::addColumn<QStringList>("extraReads");
    QTest::addColumn<QStringList>("expected");

    const QStringList inStep{QStringLiteral("property bool connected"), QStringLiteral("function selectGame(name) {}"),
                             QStringLiteral("signal gameChanged()")};
    const auto replaced = [&](int line, const QString& member) {
        QStringList members = inStep;
        members[line] = member;
        return members;
    };

    // A change signal nobody handles and a helper the fake marks are its own.
    QTest::newRow("in step") << inStep + QStringList{QStringLiteral("property int jitterMs"),
                                                     QStringLiteral("function fill() {}"),
                                                     QStringLiteral("fakeOnly: [\"fill\"]")}
                             << QStringList() << QStringList();
    QTest::newRow("property renamed")
        << replaced(0, QStringLiteral("property bool conected")) << QStringList()
        << QStringList{QStringLiteral("fake's property conected is not"),
                       QStringLiteral("read ConnectionController's property connected, which the fake lacks")};
    QTest::newRow("function for a property")
        << replaced(0, QStringLiteral("function connected() {}")) << QStringList()
        << QStringList{QStringLiteral("fake's function connected (0 parameters) is not"),
                       QStringLiteral("read ConnectionController's property connected")};
    QTest::newRow("property for a function")
        << replaced(1, QStringLiteral("property var selectGame")) << QStringList()
        << QStringList{QStringLiteral("fake's property selectGame is not"),
                       QStringLiteral("read ConnectionController's function selectGame (1 parameters)")};
    QTest::newRow("parameters differ")
        << replaced(1, QStringLiteral("function selectGame(name, when) {}")) << QStringList()
        << QStringList{QStringLiteral("fake's function selectGame (2 parameters) is not"),
                       QStringLiteral("read ConnectionController's function selectGame (1 parameters)")};
    QTest::newRow("function for a signal")
        << replaced(2, QStringLiteral("function gameChanged() {}")) << QStringList()
        << QStringList{QStringLiteral("fake's function gameChanged (0 parameters) is not"),
                       QStringLiteral("read ConnectionController's signal gameChanged (0 parameters)")};
    QTest::newRow("signal the class lacks")
        << inStep + QStringList{QStringLiteral("signal gameSwitched()")} << QStringList()
        << QStringList{QStringLiteral("fake's signal gameSwitched (0 parameters) is not")};
    // The class tells of pingMs with statsChanged: a page's handler of
    // pingMsChanged runs against the fake only.
    QTest::newRow("change signal the class lacks, handled by a page")
        << inStep + QStringList{QStringLiteral("property int pingMs")} << QStringList{QStringLiteral("pingMsChanged")}
        << QStringList{QStringLiteral("fake's signal pingMsChanged (0 parameters) is not"),
                       QStringLiteral("read pingMsChanged on ConnectionController, which has no such member")};
    QTest::newRow("page reads what neither has")
        << inStep << QStringList{QStringLiteral("reconnect")}
        << QStringList{QStringLiteral("read reconnect on ConnectionController, which has no such member")};
    QTest::newRow("helper the class has")
        << inStep + QStringList{QStringLiteral("fakeOnly: [\"selectGame\"]")} << QStringList()
        << QStringList{QStringLiteral("selectGame is marked as the fake's own, but ConnectionController has it")};
    QTest::newRow("helper the fake lacks")
        << inStep + QStringList{QStringLiteral("fakeOnly: [\"fill\"]")} << QStringList()
        << QStringList{QStringLiteral("fakeOnly lists fill, which the fake does not have")};
}

void TestCoreFakes::comparisonCatchesDrift()
{
    QFETCH(QStringList, members);
    QFETCH(QStringList, extraReads);
    QFETCH(QStringList, expected);
    // Beside the bench's fakes, so that FakeBase is found as theirs is.
    QQmlComponent component(&m_engine);
    const QString text = QStringLiteral("import QtQml\nFakeBase {\n%1\n}\n").arg(members.join(QLatin1Char('\n')));
    component.setData(text.toUtf8(), FakeSingletons::fakeUrl("Drifted"));
    const std::unique_ptr<QObject> fake(component.create());
    QVERIFY2(fake != nullptr, qPrintable(component.errorString()));
    QSet<QString> reads{QStringLiteral("connected"), QStringLiteral("selectGame"), QStringLiteral("gameChanged")};
    reads.unite({extraReads.cbegin(), extraReads.cend()});
    const Pairing pair{fake.get(), &ConnectionController::staticMetaObject, reads, m_benchNames};

    const QStringList problems = declaredButNotOnClass(pair) + readButNotOnFake(pair) + misusedBenchNames(pair);
    for (const QString& problem : expected)
        QVERIFY2(problems.filter(problem).size() == 1, qPrintable(problem + QStringLiteral(" among:") + joined(problems)));
    for (const QString& problem : problems) {
        const bool foreseen = std::any_of(expected.cbegin(), expected.cend(),
                                          [&](const QString& part) { return problem.contains(part); });
        QVERIFY2(foreseen, qPrintable(QStringLiteral("unexpected: ") + problem));
    }
}

// Each fake resets itself, or FakeBase does for it; a fake the reset missed
// would carry one test's calls into the next.
void TestCoreFakes::resetAllReachesEveryFake()
{
    for (const char* name : FakeSingletons::fakedNames()) {
        QObject* fake = m_fakes.fake(name);
        QVERIFY2(QMetaObject::invokeMethod(fake, "record", Q_ARG(QVariant, QStringLiteral("probe")),
                                           Q_ARG(QVariant, QVariantList())),
                 name);
        QCOMPARE(fake->property("calls").toList().size(), 1);
    }
    m_fakes.resetAll();
    for (const char* name : FakeSingletons::fakedNames())
        QVERIFY2(m_fakes.fake(name)->property("calls").toList().isEmpty(), name);
}

// The real list models read and write the settings of their own: those of a sandbox.
QUORVEL_SANDBOXED_TEST_MAIN(TestCoreFakes, QCoreApplication)

#include "tst_corefakes.moc"
