#pragma once

#include "ServiceStandIn.h"
#include "UpdateEndpoints.h"
#include "settings/AppConfig.h"
#include "updates/InstallerLauncher.h"
#include "updates/PackageInstallLauncher.h"
#include "updates/UpdateController.h"

#include <QDir>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

#include <signal.h>
#include <sys/resource.h>

// Records each launch and answers as scripted; with `passThrough` it hands
// the package to a real PackageInstallLauncher (with `passThroughSettings`,
// an elevation stand-in of the test's) after `beforeLaunch` ran.
class RecordingLauncher : public InstallerLauncher {
public:
    struct Launch {
        QString path;
        SignedManifestCopy manifest;
    };

    void launch(std::shared_ptr<platform::InstallerFile> file, const QString& path, const SignedManifestCopy& manifest,
                Done done) override
    {
        launches.append({path, manifest});
        if (beforeLaunch)
            beforeLaunch(path);
        if (passThrough) {
            m_real = std::make_unique<PackageInstallLauncher>(passThroughSettings, nullptr);
            m_real->launch(std::move(file), path, manifest, std::move(done));
            return;
        }
        done(result);
    }

    QList<Launch> launches;
    Result result{Outcome::Installed, 0, {}};
    bool passThrough = false;
    PackageInstallLauncher::Settings passThroughSettings;
    std::function<void(const QString&)> beforeLaunch;

private:
    std::unique_ptr<PackageInstallLauncher> m_real;
};

// Holds the controller's file thread (part file writes, hashes) until released,
// so that work queues up behind it. Hold only once the thread runs: a download
// or an install has started.
class FileThreadGate {
public:
    explicit FileThreadGate(UpdateController& controller)
        : m_thread(controller.findChild<QThread*>(QStringLiteral("updateFileThread")))
    {
    }
    ~FileThreadGate() { release(); }

    bool hold()
    {
        if (!m_thread || !m_thread->isRunning() || m_held)
            return false;
        auto* anchor = new QObject;
        anchor->moveToThread(m_thread);
        QMetaObject::invokeMethod(anchor, [this, anchor] {
            m_entered.release();
            m_open.acquire();
            anchor->deleteLater();
        });
        m_held = m_entered.tryAcquire(1, 10000);
        if (!m_held)
            m_open.release();
        return m_held;
    }
    void release()
    {
        if (m_held)
            m_open.release();
        m_held = false;
    }

private:
    QThread* m_thread = nullptr;
    QSemaphore m_entered;
    QSemaphore m_open;
    bool m_held = false;
};

// Files written past `bytes` by this process fail (EFBIG) until the limit goes.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit limited{bytes, m_old.rlim_max};
        m_active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        ::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isActive() const { return m_active; }

private:
    rlimit m_old{};
    sighandler_t m_oldHandler = SIG_DFL;
    bool m_active = false;
};

// The update controller against the service stand-in's manifest endpoint and
// its installer server, with a private product folder, a recording launcher
// and a counted quit.
class UpdateRig {
public:
    UpdateRig()
    {
        QVERIFY(m_standIn.listen());
        m_endpoints = UpdateEndpoints::install(m_standIn);
        auto launcher = std::make_unique<RecordingLauncher>();
        m_launcher = launcher.get();
        m_controller = std::make_unique<UpdateController>(&m_config);
        m_controller->setManifestAddress(m_standIn.baseUrl() + QStringLiteral("/api/desktop/latest"));
        m_controller->setProductFolder(productFolder());
        m_controller->setInstallerLauncher(std::move(launcher));
        m_controller->setQuitAction([this] { ++m_quits; });
        m_states = std::make_unique<QSignalSpy>(m_controller.get(), &UpdateController::stateChanged);
        QObject::connect(m_controller.get(), &UpdateController::stateChanged, m_controller.get(),
                         [this] { m_stateWords.append(m_controller->state()); });
    }

    UpdateController& controller() { return *m_controller; }
    // As the program's end does: the controller goes while it may still be working.
    void destroyController() { m_controller.reset(); }
    UpdateEndpoints& endpoints() { return *m_endpoints; }
    InstallerServer& installers() { return m_endpoints->installers(); }
    ServiceStandIn& standIn() { return m_standIn; }
    RecordingLauncher& launcher() { return *m_launcher; }
    AppConfig& config() { return m_config; }
    int quits() const { return m_quits; }
    // Every state the controller entered, in order.
    QStringList& stateWords() { return m_stateWords; }

    QString productFolder() const { return m_root.filePath(QStringLiteral("Quorvel")); }
    // The update-* folders and the files in them, relative to the product folder.
    QStringList downloadedFiles() const
    {
        QStringList files;
        const QDir product(productFolder());
        for (const QString& folder : product.entryList({QStringLiteral("update-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            for (const QString& file : QDir(product.filePath(folder)).entryList(QDir::Files | QDir::Hidden))
                files.append(folder + QLatin1Char('/') + file);
        }
        return files;
    }

    // Waits for the controller to leave "checking" or "downloading".
    bool settle(int timeoutMs = 20000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            const QString state = m_controller->state();
            if (state != QLatin1String("checking") && state != QLatin1String("downloading"))
                return true;
            QTest::qWait(10);
        }
        return false;
    }

private:
    QTemporaryDir m_root;
    ServiceStandIn m_standIn;
    UpdateEndpoints* m_endpoints = nullptr;
    AppConfig m_config{m_root.filePath(QStringLiteral("autostart"))};
    RecordingLauncher* m_launcher = nullptr;
    std::unique_ptr<UpdateController> m_controller;
    std::unique_ptr<QSignalSpy> m_states;
    QStringList m_stateWords;
    int m_quits = 0;
};
