#pragma once

#include "boost/BoostEnvironment.h"
#include "boost/BoostStepResult.h"
#include "boost/DeepCleanResult.h"
#include "boost/PcCleaner.h"
#include "boost/SystemBoost.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class GameModeLink;

// The back end of the Boost page: the game boost of the running game, the
// memory gauge and its frees (manual, automatic and elevated), the gaming
// switches and the clean-up of disposable files. Slow work runs on the global
// thread pool; its results come back to the GUI thread and are dropped when
// the controller has gone. The game mode of the running game is the daemon's
// (GameModeLink), asked while the user's switch is on. The game boost's applies and restores run one
// after another, in the order asked, on a thread of their own that alone
// touches the SystemBoost: switching the power plan runs a tool that may take
// seconds.
class BoostController : public QObject {
    Q_OBJECT
    Q_PROPERTY(int memoryLoad READ memoryLoad NOTIFY memoryChanged)
    Q_PROPERTY(double memoryTotalGb READ memoryTotalGb NOTIFY memoryChanged)
    Q_PROPERTY(double memoryUsedGb READ memoryUsedGb NOTIFY memoryChanged)
    Q_PROPERTY(bool freeing READ freeing NOTIFY freeingChanged)
    Q_PROPERTY(QString lastFreeText READ lastFreeText NOTIFY freeingChanged)
    Q_PROPERTY(QVariantList freeHistory READ freeHistory NOTIFY freeingChanged)
    Q_PROPERTY(bool autoFree READ autoFree WRITE setAutoFree NOTIFY optionsChanged)
    Q_PROPERTY(int autoFreeThreshold READ autoFreeThreshold WRITE setAutoFreeThreshold NOTIFY optionsChanged)
    Q_PROPERTY(bool elevated READ elevated CONSTANT)
    // Whether this account may page other programs out, so that a free can
    // reach any; without it the page says so before the button is pressed.
    Q_PROPERTY(bool canFreeMemory READ canFreeMemory CONSTANT)
    Q_PROPERTY(bool boostEnabled READ boostEnabled WRITE setBoostEnabled NOTIFY optionsChanged)
    Q_PROPERTY(bool highPriority READ highPriority WRITE setHighPriority NOTIFY optionsChanged)
    Q_PROPERTY(bool noPowerThrottling READ noPowerThrottling WRITE setNoPowerThrottling NOTIFY optionsChanged)
    Q_PROPERTY(bool powerPlan READ powerPlan WRITE setPowerPlan NOTIFY optionsChanged)
    Q_PROPERTY(bool calmBackground READ calmBackground WRITE setCalmBackground NOTIFY optionsChanged)
    Q_PROPERTY(bool performanceCores READ performanceCores WRITE setPerformanceCores NOTIFY optionsChanged)
    Q_PROPERTY(bool freeOnBoost READ freeOnBoost WRITE setFreeOnBoost NOTIFY optionsChanged)
    // Whether the system slows programs down for power on its own, so that the
    // noPowerThrottling switch can change anything (Linux does not).
    Q_PROPERTY(bool hasPowerThrottling READ hasPowerThrottling CONSTANT)
    // The keys of the game boost's steps this system has no setting for
    // ("power", "plan", "cores"): asked of the system off the window's thread
    // at the start and again with each boost. Their switches show off while
    // so; the user's stored choice stays.
    Q_PROPERTY(QStringList unavailableSteps READ unavailableSteps NOTIFY unavailableStepsChanged)
    Q_PROPERTY(bool boostActive READ boostActive NOTIFY boostChanged)
    Q_PROPERTY(QString boostGame READ boostGame NOTIFY boostChanged)
    Q_PROPERTY(QVariantList boostSteps READ boostSteps NOTIFY boostChanged)
    Q_PROPERTY(QVariantList cleanItems READ cleanItems NOTIFY cleanChanged)
    Q_PROPERTY(bool scanning READ scanning NOTIFY cleanChanged)
    Q_PROPERTY(bool cleaning READ cleaning NOTIFY cleanChanged)
    Q_PROPERTY(QString cleanText READ cleanText NOTIFY cleanChanged)
    Q_PROPERTY(double cleanSelectedMb READ cleanSelectedMb NOTIFY cleanChanged)
    // The user's wish for game mode; it acts only while gameModeAvailable.
    Q_PROPERTY(bool gameModeOn READ gameModeOn WRITE setGameModeOn NOTIFY tweaksChanged)
    // Whether the game-mode daemon is on the session bus (or can be started there).
    Q_PROPERTY(bool gameModeAvailable READ gameModeAvailable NOTIFY tweaksChanged)
    // What game mode does now, in the current language: absent, ready, holding
    // the running game, or refused by the daemon.
    Q_PROPERTY(QString gameModeNote READ gameModeNote NOTIFY tweaksChanged)

public:
    explicit BoostController(BoostEnvironment environment = {}, QObject* parent = nullptr);
    ~BoostController() override;

    int memoryLoad() const { return m_memoryLoad; }
    double memoryTotalGb() const { return m_memoryTotalGb; }
    double memoryUsedGb() const { return m_memoryUsedGb; }
    bool freeing() const { return m_freeing; }
    QString lastFreeText() const;
    QVariantList freeHistory() const { return m_freeHistory; }
    bool autoFree() const { return m_autoFree; }
    int autoFreeThreshold() const { return m_autoFreeThreshold; }
    bool elevated() const;
    bool canFreeMemory() const;
    bool boostEnabled() const { return m_boostEnabled; }
    bool highPriority() const { return m_highPriority; }
    bool noPowerThrottling() const { return m_noPowerThrottling; }
    bool powerPlan() const { return m_powerPlan; }
    bool calmBackground() const { return m_calmBackground; }
    bool performanceCores() const { return m_performanceCores; }
    bool freeOnBoost() const { return m_freeOnBoost; }
    bool hasPowerThrottling() const;
    QStringList unavailableSteps() const { return m_unavailableSteps; }
    bool boostActive() const { return m_boostPid != 0; }
    QString boostGame() const { return m_boostGame; }
    QVariantList boostSteps() const { return m_boostSteps; }
    QVariantList cleanItems() const { return m_cleanItems; }
    bool scanning() const { return m_scanning; }
    bool cleaning() const { return m_cleaning; }
    QString cleanText() const { return m_cleanText; }
    double cleanSelectedMb() const;
    bool gameModeOn() const;
    bool gameModeAvailable() const;
    QString gameModeNote() const;

    void setAutoFree(bool on);
    void setAutoFreeThreshold(int percent);
    void setBoostEnabled(bool on);
    void setHighPriority(bool on);
    void setNoPowerThrottling(bool on);
    void setPowerPlan(bool on);
    void setCalmBackground(bool on);
    void setPerformanceCores(bool on);
    void setFreeOnBoost(bool on);
    void setGameModeOn(bool on);

    Q_INVOKABLE void freeMemory();
    Q_INVOKABLE void deepClean();
    Q_INVOKABLE void scanFiles();
    Q_INVOKABLE void setCleanChecked(const QString& key, bool checked);
    Q_INVOKABLE void cleanFiles();

    // Rebuilds the translated texts in the current language.
    void retranslate();

    static QString formatMegabytes(double mb);
    // What a scan found or a clean deleted: its megabytes, or, where that
    // would read "0 MB" over files that are there, their count.
    static QString cleanAmount(double mb, qint64 files);
    static QString stepLabel(const QString& key);

    // How long an elevated run may take: its prompt, and its work once started.
    struct ElevatedWait {
        int promptMs = 0;
        int workMs = 0;
    };

    // What an elevated run came to: refused (or not started), no answer, or
    // the copy's result.
    struct DeepCleanRun {
        enum Outcome { Cancelled, NoAnswer, Done };
        Outcome outcome = Cancelled;
        DeepCleanResult result;
        // With Cancelled: what the elevation tool said, when it refused.
        std::optional<platform::ElevationRefusal> refusal;
    };

    // A task body for the thread pool.
    static DeepCleanRun runElevatedDeepClean(const platform::ElevationSettings& elevation, const QString& exe,
        const QStringList& arguments, const QString& resultPath, const QString& tokenPath, ElevatedWait wait);

public slots:
    void setRunningGame(const QString& game, const QString& exe);
    void restoreBoost();

signals:
    void memoryChanged();
    void freeingChanged();
    void optionsChanged();
    void boostChanged();
    void cleanChanged();
    void tweaksChanged();
    void unavailableStepsChanged();

private:
    // Whose processes the boost and game mode may take for the game.
    std::uint32_t player() const;
    template <typename Value>
    void setOption(Value& member, Value value, bool reapply);
    void saveOptions();
    void sampleMemory();
    double availableMb() const;
    QSet<std::uint32_t> skipSet() const;
    // A text written again in the current language each time it is read,
    // so that a language switch reaches what was said before it.
    using Text = std::function<QString()>;

    void startAutoFree();
    // reachedAny false: the trim reached no program, and detail says why.
    void scheduleFreeResult(const QString& source, double beforeMb, const Text& detail, bool reachedAny = true);
    void recordFreeResult(const QString& source, double beforeMb, const Text& detail, bool reachedAny);
    // Empty when a trim reached a program, or none refused.
    static Text trimRefusal(const SystemBoost::TrimStats& stats);
    static QString deepCleanDetail(const DeepCleanResult& result);
    static Text deepCleanRefusal(const std::optional<platform::ElevationRefusal>& refusal);
    void onDeepCleaned(const DeepCleanRun& run, double beforeMb);
    void rewriteHistoryMoments();
    bool prepareDeepClean(QString& token, QString& tokenPath);
    void applyBoost();
    void onBoostApplied(quint64 generation, const QList<BoostStepResult>& results);
    void queueRestore();
    void updateBoostSteps();
    void setUnavailableSteps(QStringList keys);
    void onGameModeChanged();
    void updateGameMode();
    void buildCleanItems();
    void setSizes(const PcCleaner::Sizes& sizes);
    void onScanned(const PcCleaner::Sizes& sizes);
    void onCleaned(const PcCleaner::Result& result);
    void onRescanned(const PcCleaner::Sizes& sizes, const QString& text);
    qint64 cleanSelectedFiles() const;
    QDateTime now() const;

    BoostEnvironment m_environment;
    QTimer m_sampleTimer;
    int m_memoryLoad = 0;
    double m_memoryTotalGb = 0;
    double m_memoryUsedGb = 0;
    bool m_freeing = false;
    Text m_lastFree;
    QVariantList m_freeHistory;
    bool m_autoFree = false;
    int m_autoFreeThreshold = 85;
    QDateTime m_lastAutoFree;
    bool m_boostEnabled = true;
    bool m_freeOnBoost = true;
    bool m_highPriority = true;
    bool m_noPowerThrottling = true;
    bool m_powerPlan = true;
    bool m_calmBackground = false;
    bool m_performanceCores = false;
    // Touched only by tasks of m_boostPool, and by the destructor once they are done.
    SystemBoost m_systemBoost;
    // The game the last apply was asked for (0 once restored), as the GUI
    // thread knows it; a result of an apply asked before the latest apply or
    // restore is dropped.
    std::uint32_t m_boostPid = 0;
    quint64 m_boostGeneration = 0;
    QString m_boostGame;
    QString m_currentGame;
    QString m_currentExe;
    QVariantList m_boostSteps;
    QList<BoostStepResult> m_stepResults;
    // The results of the latest apply are in: the step rows are its own.
    bool m_stepsBack = false;
    QStringList m_unavailableSteps;
    QVariantList m_cleanItems;
    QStringList m_cleanUnchecked;
    bool m_scanning = false;
    bool m_cleaning = false;
    QString m_cleanText;
    // The memory trims read the process table through the environment's
    // system, which need not outlive this controller: they run here, and the
    // destructor waits for them.
    QThreadPool m_trimPool;
    // One thread: the boost's applies and restores run in the order asked.
    QThreadPool m_boostPool;
    std::unique_ptr<GameModeLink> m_gameMode;
};
