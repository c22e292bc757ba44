#pragma once

#include "base/UniqueFd.h"

#include <QByteArray>

#include <memory>
#include <thread>

namespace platform {
class InstallerFile;
}

// Writes the hand-over of an update to the elevated installer's standard
// input, on a thread of its own so that the GUI thread never waits on it:
//
//   "quorvel-update-request 1 <M> <S>\n"   M and S in decimal
//   M bytes                                the manifest text exactly as signed
//   S bytes                                its signature, r|s
//   the package's bytes, from the open file that was hashed, to the end
//
// then closes its end. The elevation tool passes on only the standard three
// descriptors, so the manifest travels in front of the package on one stream.
class PackageFeed {
public:
    // The installer's end, to become its standard input: the caller hands it
    // to the child and closes its own copy once the child runs.
    static bool makeChannel(platform::UniqueFd& feedEnd, platform::UniqueFd& installerEnd);
    static QByteArray head(const QByteArray& manifestText, const QByteArray& signature);

    // Starts writing `head` and then what `file` holds from its start.
    PackageFeed(platform::UniqueFd feedEnd, QByteArray head, std::shared_ptr<platform::InstallerFile> file);
    // Stops a write the installer no longer reads, and waits for the thread.
    ~PackageFeed();
    PackageFeed(const PackageFeed&) = delete;
    PackageFeed& operator=(const PackageFeed&) = delete;

private:
    void run();

    platform::UniqueFd m_fd;
    QByteArray m_head;
    std::shared_ptr<platform::InstallerFile> m_file;
    std::thread m_thread;
};
