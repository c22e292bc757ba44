// The whole window walked through as a player would, on the route lab's game
// host (root): the entry harness as the application beside the real sluicer,
// against the service and relay stand-ins. The sign-in page's panels, a first
// start of the route that fails (every place that shows the route shows it off
// with the tunnel's reason, as Settings' diagnostics do), the route turned on
// for the lab's game, a boost none of whose steps took, every page in the
// three languages (the routes page at the window's minimum size too) and
// every dialog, each step saved as a screenshot for review; before all that,
// a route held at its start (every place says it is starting, none that it
// carries the game) and turned off there, which the history lists as a route
// that did not come on. Probes read a few
// state texts, a screen reader's view finds every control named, no text of
// the language before a switch is left on any page after it, and any warning
// from our QML fails the tour.
#include "InstanceSuffix.h"
#include "LabWindowEnvironment.h"
#include "RouteLab.h"
#include "SettingsSandbox.h"
#include "TourWindow.h"
#include "TranslationFiles.h"

#include "PkexecWords.h"

#include "AuthEndpoints.h"
#include "SuggestionEndpoints.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

// Long enough for a loaded machine; a wait this long means it never happened.
constexpr int LongWaitMs = 30000;

const QString TwoFactorEmail = QStringLiteral("duo@quorvel.test");
const QString TwoFactorPassword = QStringLiteral("duo-password-1");
const QString TwoFactorUser = QStringLiteral("Duo");
const QString TwoFactorCode = QStringLiteral("246810");

enum Language { Portuguese, English, Spanish };

struct Expected {
    QString portuguese;
    QString english;
    QString spanish;

    QString in(Language language) const
    {
        return language == Portuguese ? portuguese : language == English ? english : spanish;
    }
};

// A state text an item of the page shows, while the route is on.
struct Probe {
    QString item;
    Expected text;
};

struct Page {
    QString nav;
    QString name;
    QList<Probe> probes;
    // The page's sections, each shown on its own through the page's choice.
    QList<Expected> sections = {};
};

// The routes page's button while the route is on.
const Expected TurnOff{QStringLiteral("Desligar"), QStringLiteral("Turn off"), QStringLiteral("Desconectar")};

// Every page through the rail, in the rail's order, with what it says about
// the route that is on. Items missing from a page's probes are looked for on
// that page only.
const QList<Page>& pages()
{
    static const QList<Page> table = {
        {QStringLiteral("navHome"), QStringLiteral("home"),
         {{QStringLiteral("caption"), {QStringLiteral("SESSÃO ATIVA"), QStringLiteral("ACTIVE SESSION"),
                                       QStringLiteral("SESIÓN ACTIVA")}}}},
        {QStringLiteral("navGames"), QStringLiteral("games"), {}},
        {QStringLiteral("navRoutes"), QStringLiteral("routes"),
         {{QStringLiteral("headerCaption"), {QStringLiteral("ROTAS DO JOGO"), QStringLiteral("GAME ROUTES"),
                                             QStringLiteral("RUTAS DEL JUEGO")}},
          {QStringLiteral("connectButton"), TurnOff}}},
        {QStringLiteral("navBoost"), QStringLiteral("boost"),
         {{QStringLiteral("title"), {QStringLiteral("Boost"), QStringLiteral("Boost"), QStringLiteral("Boost")}},
          // The fixture's meminfo: 12 of 16 GiB in use.
          {QStringLiteral("loadText"), {QStringLiteral("75%"), QStringLiteral("75%"), QStringLiteral("75%")}}}},
        {QStringLiteral("navSessions"), QStringLiteral("sessions"),
         {{QStringLiteral("title"), {QStringLiteral("Conexões"), QStringLiteral("Connections"),
                                     QStringLiteral("Conexiones")}},
          {QStringLiteral("sessionPill"), {QStringLiteral("ATIVA"), QStringLiteral("ACTIVE"), QStringLiteral("ACTIVA")}},
          {QStringLiteral("tunnelPill"), {QStringLiteral("TÚNEL: ATIVO"), QStringLiteral("TUNNEL: ACTIVE"),
                                          QStringLiteral("TÚNEL: ACTIVO")}}}},
        {QStringLiteral("navHistory"), QStringLiteral("history"),
         {{QStringLiteral("title"), {QStringLiteral("Histórico"), QStringLiteral("History"),
                                     QStringLiteral("Historial")}}}},
        {QStringLiteral("navNetwork"), QStringLiteral("network"),
         {{QStringLiteral("title"), {QStringLiteral("Rede local"), QStringLiteral("Local network"),
                                     QStringLiteral("Red local")}}}},
        {QStringLiteral("navSettings"), QStringLiteral("settings"),
         {{QStringLiteral("title"), {QStringLiteral("Preferências"), QStringLiteral("Preferences"),
                                     QStringLiteral("Preferencias")}}},
         {{QStringLiteral("Atualizações"), QStringLiteral("Updates"), QStringLiteral("Actualizaciones")},
          {QStringLiteral("Inicialização"), QStringLiteral("Startup"), QStringLiteral("Arranque")},
          {QStringLiteral("Túnel"), QStringLiteral("Tunnel"), QStringLiteral("Túnel")},
          {QStringLiteral("Diagnóstico"), QStringLiteral("Diagnostics"), QStringLiteral("Diagnóstico")},
          {QStringLiteral("Sessão"), QStringLiteral("Session"), QStringLiteral("Sesión")}}},
        {QStringLiteral("navAccount"), QStringLiteral("account"),
         {{QStringLiteral("title"), {QStringLiteral("Minha conta"), QStringLiteral("My account"),
                                     QStringLiteral("Mi cuenta")}},
          {QStringLiteral("email"), {TwoFactorEmail, TwoFactorEmail, TwoFactorEmail}}}},
    };
    return table;
}

// Every text of the program in a language: the sources in Portuguese, else
// the shipped translations.
QStringList textsIn(Language language)
{
    static const QList<translationfiles::Message> english =
        translationfiles::read(QStringLiteral(QUORVEL_TS_DIR "/quorvel_en.ts"));
    static const QList<translationfiles::Message> spanish =
        translationfiles::read(QStringLiteral(QUORVEL_TS_DIR "/quorvel_es.ts"));
    QStringList texts;
    for (const translationfiles::Message& message : language == Spanish ? spanish : english)
        texts.append(language == Portuguese ? message.source : message.translation);
    return texts;
}

// What of `before`'s texts the window must no longer show once it speaks
// `now`: their fixed pieces long enough not to be a name or a unit, less any
// piece that `now` writes the same.
QStringList piecesLeftBehind(Language before, Language now)
{
    constexpr qsizetype LongEnough = 8;
    QSet<QString> same;
    for (const QString& text : textsIn(now)) {
        for (const QString& piece : translationfiles::fixedPieces(text, 1))
            same.insert(piece);
    }
    QSet<QString> left;
    for (const QString& text : textsIn(before)) {
        for (const QString& piece : translationfiles::fixedPieces(text, LongEnough)) {
            if (!same.contains(piece))
                left.insert(piece);
        }
    }
    return left.values();
}

// `piece` stands in `text` as whole words: a name that another language only
// lengthens ("Johannesburg" within "Johannesburgo") is no leftover.
bool containsWords(const QString& text, const QString& piece)
{
    const auto isWordCharacter = [](QChar c) { return c.isLetterOrNumber(); };
    for (qsizetype at = text.indexOf(piece); at >= 0; at = text.indexOf(piece, at + 1)) {
        const qsizetype end = at + piece.size();
        const bool openStart = at == 0 || !isWordCharacter(piece.front()) || !isWordCharacter(text.at(at - 1));
        const bool openEnd = end == text.size() || !isWordCharacter(piece.back()) || !isWordCharacter(text.at(end));
        if (openStart && openEnd)
            return true;
    }
    return false;
}

// The title bar's route status, the same on every page.
const Expected HeaderStatus{QStringLiteral("Conectado · "), QStringLiteral("Connected · "),
                            QStringLiteral("Conectado · ")};

// The route's reason when the administrator password was not accepted, as
// the session gives it in each language.
const Expected WrongPassword{
    QStringLiteral("A senha de administrador não foi aceita. Tente de novo: o túnel não foi ligado."),
    QStringLiteral("The administrator password was not accepted. Try again: the tunnel was not turned on."),
    QStringLiteral("La contraseña de administrador no fue aceptada. Inténtalo de nuevo: el túnel no se activó.")};

// The window's minimum size, where every page must still fit.
constexpr int MinimumWidth = 1180;
constexpr int MinimumHeight = 720;

// A process of the boost's /proc fixture named like the lab's game: its number
// is above any the kernel hands out, so no step the boost takes on it can
// reach a real process, and every one fails as it would where Linux refuses.
constexpr int UnreachableGamePid = 4194999;

QString languageTag(Language language)
{
    return language == Portuguese ? QStringLiteral("pt") : language == English ? QStringLiteral("en")
                                                                                : QStringLiteral("es");
}

bool anyRequestUnder(const ServiceStandIn& service, const QString& prefix)
{
    const QList<RecordedRequest> requests = service.requests();
    return std::any_of(requests.begin(), requests.end(),
                       [&](const RecordedRequest& request) { return request.path().startsWith(prefix); });
}

} // namespace

class WindowTourTest : public QObject {
    Q_OBJECT

public:
    explicit WindowTourTest(const SettingsSandbox& sandbox)
        : m_sandbox(sandbox)
    {
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tourOfTheWindow();

private:
    QProcessEnvironment environment() const;
    // extra: variables of this start alone, over the tour's own.
    void startWindow(const QProcessEnvironment& extra = {});
    void endWindow();

    // The steps of the tour, in order.
    void signInPanels();
    void reconnectAndSignIn();
    void chooseTheGame();
    void routeWhileItStarts();
    void routeThatFailsToStart();
    void diagnosticsAfterTheFailure();
    void wrongPasswordReadAfterALanguageSwitch();
    void turnTheRouteOn();
    void boostWhoseStepsFail();
    void routesAtMinimumSize(Language language);
    void visitEveryPage(Language language, std::optional<Language> before = std::nullopt);
    void walkPagesAfterSwitch(Language before, Language now);
    void checkNothingLeftFrom(Language before, Language now, const QString& where);
    void openEveryDialog();
    void changeLanguage(const QString& startupSection, const QString& language, const QString& settingsTitle);

    // Commands to the window, each failing the test when the window does not answer as asked.
    void shot(const QString& name);
    void sweep(const QString& where);
    void click(const QString& name);
    void press(const QString& accessibleName);
    void pressWithin(const QString& scope, const QString& accessibleName);
    void type(const QString& name, const QString& text);
    void key(const QString& name);
    std::optional<QString> probe(const QString& name);
    bool awaitShown(const QString& name);
    bool awaitProbe(const QString& name, const QString& text);
    bool awaitEnabled(const QString& name);
    QString resize(int width, int height);
    std::optional<QRectF> rect(const QString& name);
    void routesPanelsFit(const QString& where);
    QString sluicerPath() const { return m_installed.filePath(QStringLiteral("bin/sluicer")); }
    // The fake sluicer in the real one's place, running that script; then the real one back.
    void useFakeSluicer(const QByteArray& script);
    void restoreRealSluicer();
    QStringList shownTexts();

    const SettingsSandbox& m_sandbox;
    std::unique_ptr<RouteLab> m_lab;
    QTemporaryDir m_installed;
    const InstanceSuffix m_suffix{QStringLiteral("tour")};
    std::unique_ptr<TourWindow> m_window;
    int m_shots = 0;
    QStringList m_unnamed;
    QStringList m_warnings;
    QStringList m_leftovers;
    // What the failed start's route was turned off for, as the window says it.
    QString m_routeFailure;
};

void WindowTourTest::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("the route lab makes network namespaces and sluicer captures as root");
    m_lab = std::make_unique<RouteLab>(
        RouteLab::Options{.gameStandIn = QStringLiteral(QUORVEL_GAME_STANDIN), .stateFile = {}, .gameEchoes = true});
    QVERIFY2(m_lab->start(), qPrintable(m_lab->errorString()));
    m_lab->endpoints().auth().addAccount(TwoFactorEmail, TwoFactorPassword, TwoFactorUser);
    m_lab->endpoints().auth().requireTwoFactor(TwoFactorEmail, TwoFactorCode);
    // The application finds sluicer beside itself, as installed.
    QVERIFY(m_installed.isValid() && QDir(m_installed.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QFile::copy(QStringLiteral(QUORVEL_ENTRY_HARNESS), m_installed.filePath(QStringLiteral("quorvel"))));
    QVERIFY(QFile::copy(QFileInfo(QStringLiteral(QUORVEL_APP_FOLDER "/bin/sluicer")).canonicalFilePath(),
                        m_installed.filePath(QStringLiteral("bin/sluicer"))));
    QVERIFY(QDir().mkpath(QStringLiteral(QUORVEL_SCREENSHOT_DIR)));
    // The boost reads this machine's memory from a fixture, and no process.
    QVERIFY(QDir(m_installed.path()).mkpath(QStringLiteral("proc")));
    QFile meminfo(m_installed.filePath(QStringLiteral("proc/meminfo")));
    QVERIFY(meminfo.open(QIODevice::WriteOnly)
            && meminfo.write("MemTotal:       16777216 kB\nMemFree:         1048576 kB\n"
                             "MemAvailable:    4194304 kB\n") > 0);
}

void WindowTourTest::cleanupTestCase()
{
    endWindow();
    m_lab.reset();
}

QProcessEnvironment WindowTourTest::environment() const
{
    QProcessEnvironment environment = labWindowEnvironment(m_lab->serviceUrl(),
        m_sandbox.path(QStringLiteral("tour-home")), m_suffix.text());
    // The network page measures addresses on the game host's own loopback.
    environment.insert(QStringLiteral("QUORVEL_REFERENCE_HOSTS"), QStringLiteral("127.0.0.1,127.0.0.1,127.0.0.1"));
    environment.insert(QStringLiteral("QUORVEL_HARNESS_PROC_ROOT"), m_installed.filePath(QStringLiteral("proc")));
    // A start held at its READY stays a start for as long as the tour looks at it.
    environment.insert(QStringLiteral("QUORVEL_HARNESS_READY_MS"), QStringLiteral("300000"));
    // The language on "automatic" follows the system's: the tour starts in Portuguese.
    environment.remove(QStringLiteral("LC_ALL"));
    environment.remove(QStringLiteral("LC_MESSAGES"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    environment.remove(QStringLiteral("QUORVEL_HARNESS_AUTOCONNECT"));
    environment.remove(QStringLiteral("QUORVEL_HARNESS_LOGIN_EMAIL"));
    return environment;
}

void WindowTourTest::startWindow(const QProcessEnvironment& extra)
{
    endWindow();
    QProcessEnvironment variables = environment();
    variables.insert(extra);
    m_window = std::make_unique<TourWindow>(m_installed.filePath(QStringLiteral("quorvel")), variables);
    QVERIFY2(!m_window->awaitLine(QStringLiteral("ready ")).isEmpty(), m_window->transcript().constData());
}

// Whatever our QML said in this run is kept for the verdict at the end.
void WindowTourTest::endWindow()
{
    if (!m_window)
        return;
    m_window->quit();
    m_warnings += m_window->linesStartingWith(QStringLiteral("qml-warning "));
    m_window.reset();
}

void WindowTourTest::shot(const QString& name)
{
    QCOMPARE(m_window->ask("settle", QStringLiteral("settled ")), QStringLiteral("settled 1"));
    const QString path = QStringLiteral(QUORVEL_SCREENSHOT_DIR "/tour-%1-%2.png").arg(++m_shots, 2, 10, QLatin1Char('0')).arg(name);
    QCOMPARE(m_window->ask("screenshot " + path.toUtf8(), QStringLiteral("screenshot ")),
             QStringLiteral("screenshot saved"));
}

// Unnamed controls are gathered for the end, so one run lists them all.
void WindowTourTest::sweep(const QString& where)
{
    const qsizetype from = m_window->lineCount();
    QVERIFY2(!m_window->ask("a11y", QStringLiteral("a11y-done ")).isEmpty(), m_window->transcript().constData());
    for (const QString& line : m_window->linesStartingWith(QStringLiteral("a11y-missing "), from))
        m_unnamed.append(where + QStringLiteral(": ") + line.mid(13));
}

void WindowTourTest::click(const QString& name)
{
    const QString answer = m_window->ask("click " + name.toUtf8(), QStringLiteral("clicked ") + name + QLatin1Char(' '));
    QVERIFY2(answer == QStringLiteral("clicked %1 1").arg(name), m_window->transcript().constData());
}

void WindowTourTest::press(const QString& accessibleName)
{
    const QString answer = m_window->ask("press " + accessibleName.toUtf8(), QStringLiteral("pressed "));
    QVERIFY2(answer == QStringLiteral("pressed 1 ") + accessibleName, m_window->transcript().constData());
}

void WindowTourTest::pressWithin(const QString& scope, const QString& accessibleName)
{
    const QString answer = m_window->ask(("press-in " + scope + QLatin1Char(' ') + accessibleName).toUtf8(),
                                         QStringLiteral("pressed "));
    QVERIFY2(answer == QStringLiteral("pressed 1 ") + accessibleName, m_window->transcript().constData());
}

void WindowTourTest::type(const QString& name, const QString& text)
{
    const QString answer = m_window->ask(("type " + name + QLatin1Char(' ') + text).toUtf8(), QStringLiteral("typed ") + name);
    QVERIFY2(answer == QStringLiteral("typed %1 1").arg(name), m_window->transcript().constData());
}

void WindowTourTest::key(const QString& name)
{
    QCOMPARE(m_window->ask("key " + name.toUtf8(), QStringLiteral("keyed ")), QStringLiteral("keyed ") + name);
}

// The text of the first shown item of that name; nothing when none is shown.
std::optional<QString> WindowTourTest::probe(const QString& name)
{
    const QString line = m_window->ask("text " + name.toUtf8(), QStringLiteral("text"));
    const QString prefix = QStringLiteral("text ") + name;
    if (line != prefix && !line.startsWith(prefix + QLatin1Char(' ')))
        return std::nullopt;
    return line.mid(prefix.size() + 1);
}

bool WindowTourTest::awaitShown(const QString& name)
{
    return QTest::qWaitFor([&] { return probe(name).has_value(); }, LongWaitMs);
}

bool WindowTourTest::awaitProbe(const QString& name, const QString& text)
{
    return QTest::qWaitFor([&] { return probe(name).value_or(QString()).contains(text); }, LongWaitMs);
}

bool WindowTourTest::awaitEnabled(const QString& name)
{
    const QString enabled = QStringLiteral("enabled %1 1").arg(name);
    return QTest::qWaitFor([&] { return m_window->ask("enabled " + name.toUtf8(), QStringLiteral("enabled ")) == enabled; },
                           LongWaitMs);
}

// The window's answer: "resized <width> <height> was <width> <height>".
QString WindowTourTest::resize(int width, int height)
{
    return m_window->ask(QStringLiteral("resize %1 %2").arg(width).arg(height).toUtf8(), QStringLiteral("resized "));
}

// The first shown item of that name, in the window's coordinates.
std::optional<QRectF> WindowTourTest::rect(const QString& name)
{
    const QStringList words = m_window->ask(("rect " + name).toUtf8(), QStringLiteral("rect")).split(QLatin1Char(' '));
    if (words.size() != 6 || words[1] != name)
        return std::nullopt;
    return QRectF(words[2].toDouble(), words[3].toDouble(), words[4].toDouble(), words[5].toDouble());
}

// The routes page with the route on, as the real program fills it (the live
// chart, the real texts): each figure's tile and the chart's box end inside
// the match panel, and the panel above the path panel.
void WindowTourTest::routesPanelsFit(const QString& where)
{
    const std::optional<QRectF> panel = rect(QStringLiteral("performancePanel"));
    const std::optional<QRectF> path = rect(QStringLiteral("pathPanel"));
    QVERIFY2(panel && path, qPrintable(where));
    QVERIFY2(panel->bottom() <= path->top() + 0.5,
             qPrintable(QStringLiteral("%1: the match panel ends at %2, the path panel starts at %3")
                            .arg(where).arg(panel->bottom()).arg(path->top())));
    for (const QString& name : {QStringLiteral("avgMetric"), QStringLiteral("stabilityMetric"),
                                QStringLiteral("worstMetric"), QStringLiteral("chartBox")}) {
        const std::optional<QRectF> inside = rect(name);
        QVERIFY2(inside && !inside->isEmpty(), qPrintable(where + QLatin1Char(' ') + name));
        QVERIFY2(panel->contains(*inside),
                 qPrintable(QStringLiteral("%1: %2 (%3 to %4) runs out of the match panel (%5 to %6)")
                                .arg(where, name).arg(inside->top()).arg(inside->bottom())
                                .arg(panel->top()).arg(panel->bottom())));
    }
}

void WindowTourTest::tourOfTheWindow()
{
    const std::vector<std::function<void()>> steps = {
        [this] { signInPanels(); },
        [this] { reconnectAndSignIn(); },
        [this] { chooseTheGame(); },
        [this] { routeWhileItStarts(); },
        [this] { routeThatFailsToStart(); },
        [this] { diagnosticsAfterTheFailure(); },
        [this] { wrongPasswordReadAfterALanguageSwitch(); },
        [this] { turnTheRouteOn(); },
        [this] { boostWhoseStepsFail(); },
        [this] { visitEveryPage(Portuguese); },
        [this] { openEveryDialog(); },
        [this] { changeLanguage(QStringLiteral("Inicialização"), QStringLiteral("English"), QStringLiteral("Preferences")); },
        [this] { visitEveryPage(English, Portuguese); },
        [this] { changeLanguage(QStringLiteral("Startup"), QStringLiteral("Español"), QStringLiteral("Preferencias")); },
        [this] { visitEveryPage(Spanish, English); },
        [this] { changeLanguage(QStringLiteral("Arranque"), QStringLiteral("English"), QStringLiteral("Preferences")); },
        [this] { walkPagesAfterSwitch(Spanish, English); },
    };
    for (const std::function<void()>& step : steps) {
        step();
        if (QTest::currentTestFailed())
            return;
    }
    endWindow();
    QVERIFY2(m_unnamed.isEmpty(), qPrintable(m_unnamed.join(QLatin1Char('\n'))));
    QVERIFY2(m_warnings.isEmpty(), qPrintable(m_warnings.join(QLatin1Char('\n'))));
    QVERIFY2(m_leftovers.isEmpty(), qPrintable(m_leftovers.join(QLatin1Char('\n'))));
}

// The form with a wrong password, the browser's wait (the address goes to
// the desktop, which opens nothing), and the authenticator step, through
// which the account signs in and is remembered.
void WindowTourTest::signInPanels()
{
    startWindow();
    QVERIFY(awaitShown(QStringLiteral("emailField")));
    shot(QStringLiteral("login-form"));
    sweep(QStringLiteral("sign-in form"));

    type(QStringLiteral("emailField"), AuthEndpoints::demoEmail());
    type(QStringLiteral("passField"), QStringLiteral("not-the-password"));
    const qsizetype beforeWrong = m_window->lineCount();
    key(QStringLiteral("Return"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("auth-error "), beforeWrong).isEmpty(), m_window->transcript().constData());
    QVERIFY(!probe(QStringLiteral("error")).value_or(QString()).isEmpty());
    shot(QStringLiteral("login-wrong-password"));

    const qsizetype beforeBrowser = m_window->lineCount();
    click(QStringLiteral("google"));
    const QString opened = m_window->awaitLine(QStringLiteral("desktop-open "), beforeBrowser);
    QVERIFY2(opened.contains(m_lab->serviceUrl() + QStringLiteral("/auth/browser/")), m_window->transcript().constData());
    QVERIFY(awaitShown(QStringLiteral("browserPanel")));
    shot(QStringLiteral("login-browser-wait"));
    sweep(QStringLiteral("browser wait"));
    click(QStringLiteral("cancelBrowserButton"));
    QVERIFY(awaitShown(QStringLiteral("emailField")));
    QVERIFY2(!anyRequestUnder(m_lab->service(), QStringLiteral("/auth/browser/")), "the browser page was fetched");

    type(QStringLiteral("emailField"), TwoFactorEmail);
    type(QStringLiteral("passField"), TwoFactorPassword);
    click(QStringLiteral("mainButton"));
    QVERIFY(awaitShown(QStringLiteral("codeField")));
    shot(QStringLiteral("login-two-factor"));
    sweep(QStringLiteral("two-factor step"));
    type(QStringLiteral("codeField"), TwoFactorCode);
    const qsizetype beforeCode = m_window->lineCount();
    key(QStringLiteral("Return"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("authenticated=1"), beforeCode).isEmpty(),
             m_window->transcript().constData());
    endWindow();
}

// Each check of the saved session the service heard, with whether its token
// is still live: what a failed reconnection is read against.
static QByteArray verificationsSeen(const AuthEndpoints& auth, const ServiceStandIn& service)
{
    QByteArray seen = "\nverifications:";
    for (const RecordedRequest& request : service.requestsTo("GET", QStringLiteral("/api/auth/verify"))) {
        const QByteArray token = request.header("authorization").mid(7);
        seen += "\n  " + token.left(10) + (auth.isLive(QString::fromLatin1(token)) ? " live" : " not live");
    }
    return seen;
}

// The remembered session while the service fails its check, then the
// service back and the check asked again from the panel.
void WindowTourTest::reconnectAndSignIn()
{
    ServiceStandIn& service = m_lab->service();
    service.script("GET", QStringLiteral("/api/auth/verify"), ScriptedReply::error(503, QStringLiteral("maintenance")),
                   ServiceStandIn::Repeat::Always);
    service.clearRecord();
    startWindow();
    QVERIFY(awaitShown(QStringLiteral("reconnectPanel")));
    QTRY_VERIFY_WITH_TIMEOUT(!service.requestsTo("GET", QStringLiteral("/api/auth/verify")).isEmpty(), LongWaitMs);
    shot(QStringLiteral("login-reconnect"));
    sweep(QStringLiteral("reconnect panel"));
    service.clearScripts();
    const qsizetype before = m_window->lineCount();
    click(QStringLiteral("retryButton"));
    const bool signedIn = !m_window->awaitLine(QStringLiteral("authenticated=1"), before).isEmpty();
    QVERIFY2(signedIn, (m_window->transcript() + verificationsSeen(m_lab->endpoints().auth(), service)).constData());
}

// The lab's game chosen on the games page, where the routes page can turn its route on.
void WindowTourTest::chooseTheGame()
{
    QVERIFY2(m_lab->startGame(), qPrintable(m_lab->errorString()));
    click(QStringLiteral("navGames"));
    shot(QStringLiteral("games-before-choice"));
    const QString game = QString::fromLatin1(RouteLab::GameTitle);
    type(QStringLiteral("searchField"), game);
    QVERIFY(QTest::qWaitFor([&] { return m_window->ask("press " + game.toUtf8(), QStringLiteral("pressed ")) == QStringLiteral("pressed 1 ") + game; },
                            LongWaitMs));
    QVERIFY(awaitProbe(QStringLiteral("gameName"), game));
}

void WindowTourTest::useFakeSluicer(const QByteArray& script)
{
    const QString sluicer = sluicerPath();
    QVERIFY(QFile::rename(sluicer, sluicer + QStringLiteral(".real")));
    QVERIFY(QFile::copy(QStringLiteral(FAKE_SLUICER), sluicer));
    QFile file(sluicer + QStringLiteral(".script"));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(script) == script.size());
}

void WindowTourTest::restoreRealSluicer()
{
    const QString sluicer = sluicerPath();
    for (const char* left : {"", ".script", ".args", ".config", ".pipe", ".log"})
        QFile::remove(sluicer + QLatin1String(left));
    QVERIFY(QFile::rename(sluicer + QStringLiteral(".real"), sluicer));
}

// Every text item the window shows now, its popups' included.
QStringList WindowTourTest::shownTexts()
{
    const qsizetype from = m_window->lineCount();
    if (m_window->ask("texts", QStringLiteral("shown-done ")).isEmpty())
        return {};
    QStringList texts;
    for (const QString& line : m_window->linesStartingWith(QStringLiteral("shown "), from))
        texts << line.mid(6);
    return texts;
}

// The route turned on while its start is held, as while the administrator
// prompt waits: the fake sluicer in the real one's place never says READY,
// though the relay answers the session's pings. Every place that shows the
// route says it is starting, none that it carries the game: no match
// figures, no relay marked in use, no paths, no active session with its
// clock and relay, no route "on" to keep in the tray. Turned off then, it
// was no session: the history lists a route that did not come on, and the
// account counts none.
void WindowTourTest::routeWhileItStarts()
{
    useFakeSluicer("sleep 290000\n");
    if (QTest::currentTestFailed())
        return;
    QVERIFY(awaitEnabled(QStringLiteral("connectButton")));
    const qsizetype before = m_window->lineCount();
    click(QStringLiteral("connectButton"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("capture state=iniciando"), before, LongWaitMs).isEmpty(),
             m_window->transcript().constData());

    const QString startingPrefix = QStringLiteral("Ligando o túnel · ");
    QVERIFY2(awaitProbe(QStringLiteral("statusLine"),
                        QStringLiteral("Ligando o túnel... confirme o pedido de administrador do sistema.")),
             qPrintable(probe(QStringLiteral("statusLine")).value_or(QStringLiteral("(not shown)"))));
    const QString header = probe(QStringLiteral("routeText")).value_or(QString());
    QVERIFY2(header.startsWith(startingPrefix), qPrintable(header));
    const QString label = header.mid(startingPrefix.size());
    QCOMPARE(probe(QStringLiteral("connectButton")).value_or(QString()), TurnOff.portuguese);
    QCOMPARE(probe(QStringLiteral("routesInUse")).value_or(QString()), QStringLiteral("ligando o túnel..."));
    QCOMPARE(probe(QStringLiteral("avgMetric/value")).value_or(QString()), QStringLiteral("--"));
    QCOMPARE(probe(QStringLiteral("relayNode/nodeSublabel")).value_or(QString()), QStringLiteral("relay"));
    const QStringList routesTexts = shownTexts();
    QVERIFY2(!routesTexts.contains(QStringLiteral("EM USO")), qPrintable(routesTexts.join(QLatin1Char('\n'))));
    shot(QStringLiteral("route-starting-routes"));
    sweep(QStringLiteral("routes while the route starts"));

    click(QStringLiteral("navHome"));
    QVERIFY2(awaitProbe(QStringLiteral("caption"), QStringLiteral("LIGANDO O TÚNEL")),
             qPrintable(probe(QStringLiteral("caption")).value_or(QStringLiteral("(not shown)"))));
    QCOMPARE(probe(QStringLiteral("bestRouteText")).value_or(QString()), startingPrefix + label);
    shot(QStringLiteral("route-starting-dashboard"));
    sweep(QStringLiteral("dashboard while the route starts"));

    click(QStringLiteral("navSessions"));
    QVERIFY2(awaitProbe(QStringLiteral("sessionPill"), QStringLiteral("LIGANDO O TÚNEL")),
             qPrintable(probe(QStringLiteral("sessionPill")).value_or(QStringLiteral("(not shown)"))));
    QVERIFY2(!probe(QStringLiteral("relayBox")).has_value(), "the relay box is shown");
    QCOMPARE(probe(QStringLiteral("tunnelText")).value_or(QString()),
             QStringLiteral("Ligando o túnel... confirme o pedido de administrador do sistema."));
    shot(QStringLiteral("route-starting-sessions"));
    sweep(QStringLiteral("sessions while the route starts"));

    m_window->tell("close");
    QVERIFY(awaitShown(QStringLiteral("quitChoice")));
    const QString subtitle = probe(QStringLiteral("subtitle")).value_or(QString());
    QVERIFY2(subtitle.startsWith(QStringLiteral("O túnel da rota está ligando (%1). ").arg(label)), qPrintable(subtitle));
    shot(QStringLiteral("route-starting-dialog-close"));
    sweep(QStringLiteral("close dialog while the route starts"));
    key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!probe(QStringLiteral("quitChoice")).has_value(), LongWaitMs);

    click(QStringLiteral("navRoutes"));
    const qsizetype beforeOff = m_window->lineCount();
    click(QStringLiteral("connectButton"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("capture state=parado"), beforeOff, LongWaitMs).isEmpty(),
             m_window->transcript().constData());
    click(QStringLiteral("navHistory"));
    QVERIFY2(awaitProbe(QStringLiteral("route"), QStringLiteral("rota não ligou")),
             qPrintable(probe(QStringLiteral("route")).value_or(QStringLiteral("(not shown)"))));
    shot(QStringLiteral("route-start-turned-off-history"));
    click(QStringLiteral("navAccount"));
    QTRY_COMPARE_WITH_TIMEOUT(probe(QStringLiteral("sessionsTile/value")).value_or(QStringLiteral("(not shown)")),
                              QStringLiteral("0"), LongWaitMs);
    restoreRealSluicer();
    click(QStringLiteral("navRoutes"));
}

// sluicer started without the rights to capture, as where no administrator
// prompt can be shown: the fake sluicer in the real one's place says so and
// ends. The route session ends with the tunnel's reason, which the title bar,
// the routes page and the dashboard all show, the route off.
void WindowTourTest::routeThatFailsToStart()
{
    useFakeSluicer("say ERR_NOT_ELEVATED\nexit 3\n");
    if (QTest::currentTestFailed())
        return;

    QVERIFY(awaitEnabled(QStringLiteral("connectButton")));
    const qsizetype before = m_window->lineCount();
    click(QStringLiteral("connectButton"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("capture state=erro"), before, 2 * LongWaitMs).isEmpty(),
             m_window->transcript().constData());
    QVERIFY2(m_window->linesStartingWith(QStringLiteral("capture state=ativo"), before).isEmpty(),
             "the failed start was shown running");

    const QString offPrefix = QStringLiteral("Rota desligada · ");
    QVERIFY2(QTest::qWaitFor([&] { return probe(QStringLiteral("routeText")).value_or(QString()).size() > offPrefix.size(); },
                             LongWaitMs),
             qPrintable(probe(QStringLiteral("routeText")).value_or(QStringLiteral("(not shown)"))));
    const QString header = probe(QStringLiteral("routeText")).value_or(QString());
    QVERIFY2(header.startsWith(offPrefix), qPrintable(header));
    m_routeFailure = header.mid(offPrefix.size());
    QVERIFY2(awaitProbe(QStringLiteral("statusLine"), QStringLiteral("A rota foi desligada: ") + m_routeFailure),
             qPrintable(probe(QStringLiteral("statusLine")).value_or(QStringLiteral("(not shown)"))));
    const QString button = probe(QStringLiteral("connectButton")).value_or(QString());
    QVERIFY2(button == QStringLiteral("Conectar"), qPrintable(button));
    shot(QStringLiteral("route-failed-routes"));
    sweep(QStringLiteral("routes after a failed start"));

    click(QStringLiteral("navHome"));
    QVERIFY2(awaitProbe(QStringLiteral("routeFailure"), m_routeFailure),
             qPrintable(probe(QStringLiteral("routeFailure")).value_or(QStringLiteral("(not shown)"))));
    const QString caption = probe(QStringLiteral("caption")).value_or(QString());
    QVERIFY2(caption != QStringLiteral("SESSÃO ATIVA"), qPrintable(caption));
    QCOMPARE(probe(QStringLiteral("routeText")).value_or(QString()), header);
    shot(QStringLiteral("route-failed-dashboard"));
    sweep(QStringLiteral("dashboard after a failed start"));
}

// Settings › Diagnóstico after the failed start: the tunnel's program, whether
// a start can ask for administrator rights, and the tunnel's last error, the
// same reason the route was turned off for.
void WindowTourTest::diagnosticsAfterTheFailure()
{
    click(QStringLiteral("navSettings"));
    pressWithin(QStringLiteral("sectionChoice"), QStringLiteral("Diagnóstico"));
    QVERIFY(awaitShown(QStringLiteral("diagnosticsCard")));
    // The line names the program it found: the development build's, beside the program.
    QCOMPARE(probe(QStringLiteral("helperLine")).value_or(QStringLiteral("(not shown)")),
             QStringLiteral("Programa do túnel encontrado (%1).").arg(QFileInfo(sluicerPath()).canonicalFilePath()));
    QVERIFY2(!probe(QStringLiteral("adminPromptLine")).value_or(QString()).isEmpty(), "no administrator prompt line");
    QCOMPARE(probe(QStringLiteral("tunnelErrorLine")).value_or(QStringLiteral("(not shown)")),
             QStringLiteral("Último erro do túnel: ") + m_routeFailure);
    shot(QStringLiteral("diagnostics-after-failed-route"));
    sweep(QStringLiteral("diagnostics after a failed start"));
}

// The window as a player's runs, without administrator rights: the route's
// start goes through the elevation tool, whose stand-in answers as pkexec does
// when the password typed at its prompt is wrong. The route goes off with that
// reason wherever it shows. Then the language switched to English while the
// failure stands: the reason, the window's words around it and the recorded
// sessions' moments read in English, nothing in Portuguese. Back in
// Portuguese, the window starts again as the tour's own.
void WindowTourTest::wrongPasswordReadAfterALanguageSwitch()
{
    const QString tool = m_installed.filePath(QStringLiteral("elevation-wrong-password"));
    QFile script(tool);
    const QByteArray refusal = QByteArray::fromStdString(PkexecWords::refusingScript(127, PkexecWords::NotAuthorised));
    QVERIFY(script.open(QIODevice::WriteOnly) && script.write("#!/bin/sh\n" + refusal + "\n") > 0);
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcessEnvironment withoutRights;
    withoutRights.insert(QStringLiteral("QUORVEL_HARNESS_CAPTURE_ELEVATION"), tool);
    startWindow(withoutRights);

    click(QStringLiteral("navRoutes"));
    QVERIFY(awaitEnabled(QStringLiteral("connectButton")));
    const qsizetype before = m_window->lineCount();
    click(QStringLiteral("connectButton"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("capture state=erro"), before, 2 * LongWaitMs).isEmpty(),
             m_window->transcript().constData());
    const QString routeOff = QStringLiteral("Rota desligada · ") + WrongPassword.portuguese;
    QVERIFY2(awaitProbe(QStringLiteral("routeText"), routeOff),
             qPrintable(probe(QStringLiteral("routeText")).value_or(QStringLiteral("(not shown)"))));
    QVERIFY(awaitProbe(QStringLiteral("statusLine"),
                       QStringLiteral("A rota foi desligada: ") + WrongPassword.portuguese));
    QCOMPARE(probe(QStringLiteral("connectButton")).value_or(QString()), QStringLiteral("Conectar"));
    shot(QStringLiteral("route-wrong-password"));
    sweep(QStringLiteral("routes after a wrong password"));
    click(QStringLiteral("navHome"));
    QVERIFY(awaitProbe(QStringLiteral("routeFailure"), WrongPassword.portuguese));
    // The account page once before the switch, as in the tour's own window:
    // switched while never shown, its tiles lay out in a loop, a fault of
    // that page's own that this step is not about.
    click(QStringLiteral("navAccount"));
    QVERIFY(awaitShown(QStringLiteral("email")));

    changeLanguage(QStringLiteral("Inicialização"), QStringLiteral("English"), QStringLiteral("Preferences"));
    const QString english = WrongPassword.english;
    QCOMPARE(probe(QStringLiteral("routeText")).value_or(QString()), QStringLiteral("Route off · ") + english);
    pressWithin(QStringLiteral("sectionChoice"), QStringLiteral("Diagnostics"));
    QVERIFY2(awaitProbe(QStringLiteral("tunnelErrorLine"), QStringLiteral("Last tunnel error: ") + english),
             qPrintable(probe(QStringLiteral("tunnelErrorLine")).value_or(QStringLiteral("(not shown)"))));
    checkNothingLeftFrom(Portuguese, English, QStringLiteral("diagnostics after a wrong password"));
    click(QStringLiteral("navRoutes"));
    QVERIFY(awaitProbe(QStringLiteral("statusLine"), QStringLiteral("The route was turned off: ") + english));
    checkNothingLeftFrom(Portuguese, English, QStringLiteral("routes after a wrong password"));
    click(QStringLiteral("navSessions"));
    QVERIFY(awaitProbe(QStringLiteral("tunnelText"), english));
    checkNothingLeftFrom(Portuguese, English, QStringLiteral("sessions after a wrong password"));
    // The recorded sessions, this one among them, in the English moment's form.
    click(QStringLiteral("navHistory"));
    const QRegularExpression englishMoment(QStringLiteral("^\\d{1,2}/\\d{1,2}/\\d{2},? \\d{1,2}:\\d{2}\\D?[AP]M$"));
    const auto moment = [this] { return probe(QStringLiteral("start")).value_or(QStringLiteral("(not shown)")); };
    QVERIFY2(QTest::qWaitFor([&] { return englishMoment.match(moment()).hasMatch(); }, LongWaitMs),
             qPrintable(moment()));
    click(QStringLiteral("navHome"));
    QVERIFY(awaitProbe(QStringLiteral("routeFailure"), english));
    checkNothingLeftFrom(Portuguese, English, QStringLiteral("dashboard after a wrong password"));
    shot(QStringLiteral("route-failure-after-language-switch"));
    sweep(QStringLiteral("dashboard with a failure read after a language switch"));

    // Back to the system's language, as the tour found it.
    changeLanguage(QStringLiteral("Startup"), QStringLiteral("Automatic"), QStringLiteral("Preferências"));
    startWindow();
}

// The real sluicer back in its place, and the route turned on from the routes
// page until the capture runs.
void WindowTourTest::turnTheRouteOn()
{
    restoreRealSluicer();
    if (QTest::currentTestFailed())
        return;

    click(QStringLiteral("navRoutes"));
    QVERIFY(awaitEnabled(QStringLiteral("connectButton")));
    const qsizetype before = m_window->lineCount();
    click(QStringLiteral("connectButton"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("capture state=ativo"), before, 2 * LongWaitMs).isEmpty(),
             m_window->transcript().constData());
    QVERIFY(awaitProbe(QStringLiteral("connectButton"), QStringLiteral("Desligar")));
    // A new start forgets the last one's failure.
    QVERIFY(awaitProbe(QStringLiteral("routeText"), HeaderStatus.portuguese));
}

// The game's process where the boost looks for it, then the boost switched
// off and on as a player would: every step fails, and the card says that none
// is in effect and lists each step's failure, not a boost at work.
void WindowTourTest::boostWhoseStepsFail()
{
    const QString process = m_installed.filePath(QStringLiteral("proc/%1").arg(UnreachableGamePid));
    QVERIFY(QDir().mkpath(process));
    const QByteArray name = RouteLab::GameExecutable;
    // The fields from the state on, counted from 0: the parent (1), the
    // threads (17), the start time (19), the resident pages (21); the rest 0
    // (a user's process at nice 0, no real-time policy).
    QList<QByteArray> fields(40, "0");
    fields[0] = "S";
    fields[1] = "1";
    fields[5] = "-1";
    fields[17] = "1";
    fields[19] = "12345";
    fields[21] = "2048";
    const QList<std::pair<QString, QByteArray>> files = {
        {QStringLiteral("stat"), QByteArray::number(UnreachableGamePid) + " (" + name + ") " + fields.join(' ') + '\n'},
        {QStringLiteral("status"), "Name:\t" + name + "\nUid:\t0\t0\t0\t0\n"},
        {QStringLiteral("comm"), name + '\n'},
        {QStringLiteral("cmdline"), name + '\0'},
    };
    for (const auto& [file, content] : files) {
        QFile out(process + QLatin1Char('/') + file);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(content) == content.size());
    }

    click(QStringLiteral("navBoost"));
    QVERIFY(awaitShown(QStringLiteral("boostSwitch")));
    click(QStringLiteral("boostSwitch"));
    QVERIFY(awaitProbe(QStringLiteral("boostStatus"), QStringLiteral("Boost desligado")));
    const qsizetype before = m_window->lineCount();
    click(QStringLiteral("boostSwitch"));
    QVERIFY2(!m_window->awaitLine(QStringLiteral("boost active=1"), before).isEmpty(), m_window->transcript().constData());
    QVERIFY2(awaitProbe(QStringLiteral("boostStatus"), QStringLiteral("Nenhum ajuste em vigor")),
             qPrintable(probe(QStringLiteral("boostStatus")).value_or(QStringLiteral("(not shown)"))));
    const qsizetype beforeTexts = m_window->lineCount();
    QVERIFY(!m_window->ask("texts", QStringLiteral("shown-done ")).isEmpty());
    const QStringList shown = m_window->linesStartingWith(QStringLiteral("shown "), beforeTexts);
    for (const QString& failure : {QStringLiteral("shown Linux recusou"), QStringLiteral("shown Indisponível neste sistema")})
        QVERIFY2(shown.contains(failure), qPrintable(shown.join(QLatin1Char('\n'))));
    for (const QString& applied : {QStringLiteral("shown Ativo"), QStringLiteral("shown Já estava")})
        QVERIFY2(!shown.contains(applied), qPrintable(shown.join(QLatin1Char('\n'))));
    shot(QStringLiteral("boost-failed-steps"));
    sweep(QStringLiteral("boost with failed steps"));
}

// The routes page with the route on, the window at its minimum size: the
// route's button and status inside the window.
void WindowTourTest::routesAtMinimumSize(Language language)
{
    const QString resized = resize(MinimumWidth, MinimumHeight);
    QVERIFY2(resized.startsWith(QStringLiteral("resized %1 %2 was ").arg(MinimumWidth).arg(MinimumHeight)),
             qPrintable(resized));
    const QStringList was = resized.split(QLatin1Char(' '));
    click(QStringLiteral("navRoutes"));
    QVERIFY(awaitProbe(QStringLiteral("routeText"), HeaderStatus.in(language)));
    QVERIFY(awaitProbe(QStringLiteral("connectButton"), TurnOff.in(language)));
    for (const QString& item : {QStringLiteral("connectButton"), QStringLiteral("statusLine")}) {
        const QStringList rect = m_window->ask(("rect " + item).toUtf8(), QStringLiteral("rect")).split(QLatin1Char(' '));
        QVERIFY2(rect.size() == 6, qPrintable(rect.join(QLatin1Char(' '))));
        const QRectF bounds(rect[2].toDouble(), rect[3].toDouble(), rect[4].toDouble(), rect[5].toDouble());
        QVERIFY2(!bounds.isEmpty() && QRectF(0, 0, MinimumWidth, MinimumHeight).contains(bounds),
                 qPrintable(item + QLatin1Char(' ') + rect.join(QLatin1Char(' '))));
    }
    routesPanelsFit(languageTag(language) + QStringLiteral(" routes at the minimum size"));
    shot(languageTag(language) + QStringLiteral("-routes-minimum-size"));
    sweep(languageTag(language) + QStringLiteral(" routes at the minimum size"));
    QVERIFY(resize(was.value(4).toInt(), was.value(5).toInt()).startsWith(QStringLiteral("resized ")));
}

void WindowTourTest::visitEveryPage(Language language, std::optional<Language> before)
{
    const QString tag = languageTag(language);
    for (const Page& page : pages()) {
        click(page.nav);
        QVERIFY2(awaitProbe(QStringLiteral("routeText"), HeaderStatus.in(language)),
                 qPrintable(page.name + QLatin1Char(' ') + probe(QStringLiteral("routeText")).value_or(QStringLiteral("-"))));
        for (const Probe& expected : page.probes) {
            QVERIFY2(awaitProbe(expected.item, expected.text.in(language)),
                     qPrintable(QStringLiteral("%1 %2: \"%3\", not \"%4\"")
                                    .arg(page.name, expected.item,
                                         probe(expected.item).value_or(QStringLiteral("(not shown)")),
                                         expected.text.in(language))));
        }
        if (page.name == QLatin1String("routes"))
            routesPanelsFit(tag + QStringLiteral(" routes"));
        shot(tag + QLatin1Char('-') + page.name);
        sweep(tag + QLatin1Char(' ') + page.name);
        if (before)
            checkNothingLeftFrom(*before, language, tag + QLatin1Char(' ') + page.name);
        for (qsizetype i = 0; i < page.sections.size(); ++i) {
            const Expected& section = page.sections.at(i);
            pressWithin(QStringLiteral("sectionChoice"), section.in(language));
            shot(QStringLiteral("%1-%2-section-%3").arg(tag, page.name).arg(i + 1));
            sweep(QStringLiteral("%1 %2 %3").arg(tag, page.name, section.in(language)));
            if (before)
                checkNothingLeftFrom(*before, language, QStringLiteral("%1 %2 %3").arg(tag, page.name, section.in(language)));
        }
    }
    routesAtMinimumSize(language);
}

// Back to a language the window spoke before: every page again, for what the
// last language left behind, without pictures.
void WindowTourTest::walkPagesAfterSwitch(Language before, Language now)
{
    const QString tag = languageTag(before) + QLatin1String("-to-") + languageTag(now);
    for (const Page& page : pages()) {
        click(page.nav);
        QVERIFY2(awaitProbe(QStringLiteral("routeText"), HeaderStatus.in(now)), qPrintable(page.name));
        checkNothingLeftFrom(before, now, tag + QLatin1Char(' ') + page.name);
        for (const Expected& section : page.sections) {
            pressWithin(QStringLiteral("sectionChoice"), section.in(now));
            checkNothingLeftFrom(before, now, QStringLiteral("%1 %2 %3").arg(tag, page.name, section.in(now)));
        }
    }
}

// Every text the window shows, against the pieces the language before the
// switch has and the language now does not.
void WindowTourTest::checkNothingLeftFrom(Language before, Language now, const QString& where)
{
    const qsizetype from = m_window->lineCount();
    QVERIFY(!m_window->ask("texts", QStringLiteral("shown-done ")).isEmpty());
    const QStringList pieces = piecesLeftBehind(before, now);
    for (const QString& line : m_window->linesStartingWith(QStringLiteral("shown "), from)) {
        const QString text = line.mid(6);
        for (const QString& piece : pieces) {
            if (containsWords(text, piece))
                m_leftovers << QStringLiteral("%1: \"%2\" still reads \"%3\"").arg(where, text, piece);
        }
    }
}

// The window's own dialogs (closing, the report) and the pages' (a game
// suggestion, the password form, the sign-out everywhere confirmation);
// the report and the suggestion reach the service.
void WindowTourTest::openEveryDialog()
{
    m_window->tell("close");
    QVERIFY(awaitShown(QStringLiteral("quitChoice")));
    shot(QStringLiteral("dialog-close"));
    sweep(QStringLiteral("close dialog"));
    key(QStringLiteral("Escape"));
    QTRY_VERIFY_WITH_TIMEOUT(!probe(QStringLiteral("quitChoice")).has_value(), LongWaitMs);

    ServiceStandIn& service = m_lab->service();
    click(QStringLiteral("navReport"));
    QVERIFY(awaitShown(QStringLiteral("sendButton")));
    shot(QStringLiteral("dialog-report"));
    sweep(QStringLiteral("report dialog"));
    click(QStringLiteral("category_high_ping"));
    const QString description = QStringLiteral("O ping subiu no meio da partida no servidor do laboratório.");
    type(QStringLiteral("description"), description);
    click(QStringLiteral("sendButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!service.requestsTo("POST", QStringLiteral("/api/reports")).isEmpty(), LongWaitMs);
    QVERIFY(service.requestsTo("POST", QStringLiteral("/api/reports")).constFirst().body().contains(description.toUtf8()));
    QVERIFY(awaitShown(QStringLiteral("sentPage")));
    shot(QStringLiteral("dialog-report-sent"));
    sweep(QStringLiteral("report sent"));
    click(QStringLiteral("sentCloseButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!probe(QStringLiteral("sentPage")).has_value(), LongWaitMs);

    const QString missing = QStringLiteral("Jogo Que Falta");
    click(QStringLiteral("navGames"));
    type(QStringLiteral("searchField"), missing);
    QVERIFY(awaitShown(QStringLiteral("suggestButton")));
    shot(QStringLiteral("games-nothing-found"));
    sweep(QStringLiteral("games nothing found"));
    // The empty panel's button sends the search as it stands; the header's
    // request opens the dialog, which adds a note.
    SuggestionEndpoints& suggestions = *m_lab->endpoints().suggestions();
    click(QStringLiteral("suggestButton"));
    QTRY_COMPARE_WITH_TIMEOUT(suggestions.suggestions().size(), 1, LongWaitMs);
    QCOMPARE(suggestions.suggestions().constFirst().value(QStringLiteral("name")).toString(), missing);
    shot(QStringLiteral("games-suggestion-sent"));
    click(QStringLiteral("requestButton"));
    QVERIFY(awaitShown(QStringLiteral("requestSend")));
    QCOMPARE(probe(QStringLiteral("nameField")).value_or(QString()), missing);
    const QString note = QStringLiteral("Jogo de corrida da Steam.");
    type(QStringLiteral("noteField"), note);
    shot(QStringLiteral("dialog-suggestion"));
    sweep(QStringLiteral("suggestion dialog"));
    click(QStringLiteral("requestSend"));
    QTRY_COMPARE_WITH_TIMEOUT(suggestions.suggestions().size(), 2, LongWaitMs);
    QCOMPARE(suggestions.suggestions().constLast().value(QStringLiteral("note")).toString(), note);
    shot(QStringLiteral("dialog-suggestion-sent"));
    click(QStringLiteral("requestClose"));
    QTRY_VERIFY_WITH_TIMEOUT(!probe(QStringLiteral("requestClose")).has_value(), LongWaitMs);
    type(QStringLiteral("searchField"), QString());

    click(QStringLiteral("navAccount"));
    click(QStringLiteral("changePassword"));
    QVERIFY(awaitShown(QStringLiteral("dialogSave")));
    shot(QStringLiteral("dialog-password"));
    sweep(QStringLiteral("password dialog"));
    click(QStringLiteral("dialogClose"));
    QTRY_VERIFY_WITH_TIMEOUT(!probe(QStringLiteral("dialogSave")).has_value(), LongWaitMs);
    // The first click only arms the sign-out everywhere; the tour goes on signed in.
    const QString unarmed = probe(QStringLiteral("logoutAll")).value_or(QString());
    click(QStringLiteral("logoutAll"));
    QVERIFY(QTest::qWaitFor([&] { return probe(QStringLiteral("logoutAll")).value_or(unarmed) != unarmed; }, LongWaitMs));
    shot(QStringLiteral("account-sign-out-everywhere-armed"));
    sweep(QStringLiteral("sign-out everywhere armed"));
}

// Through the settings page's own control, the window changing as it stands.
void WindowTourTest::changeLanguage(const QString& startupSection, const QString& language, const QString& settingsTitle)
{
    click(QStringLiteral("navSettings"));
    pressWithin(QStringLiteral("sectionChoice"), startupSection);
    pressWithin(QStringLiteral("languageRow"), language);
    QVERIFY2(awaitProbe(QStringLiteral("title"), settingsTitle),
             qPrintable(probe(QStringLiteral("title")).value_or(QStringLiteral("(not shown)"))));
}

QUORVEL_SANDBOXED_TEST_MAIN(WindowTourTest, QGuiApplication)
#include "tst_window_tour.moc"
