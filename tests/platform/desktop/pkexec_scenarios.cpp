// pkexec_scenarios OUT: runs the real pkexec in each way it refuses, against
// the real polkitd on a system bus of its own, and leaves for each scenario
// OUT/<name>.err (what pkexec wrote to its standard error) and OUT/<name>.code
// (its exit code). pkexec is set-user-ID and takes the system bus only at
// its fixed socket, so this runs in a mount namespace of its own (unshare
// --mount --propagation private), where a private /run/dbus hides the
// machine's. Needs root; pkexec runs as "nobody", whose password nobody has,
// so that its prompt can only be failed. Ends with 0 once every scenario ran,
// 77 when it cannot set itself up.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534;
constexpr char Socket[] = "/run/dbus/system_bus_socket";
constexpr int SetUpFailed = 77;
using Clock = std::chrono::steady_clock;

const char* const BusConfig =
    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
    "<busconfig>\n"
    "  <type>system</type>\n"
    "  <listen>unix:path=/run/dbus/system_bus_socket</listen>\n"
    "  <auth>EXTERNAL</auth>\n"
    "  <policy context=\"default\">\n"
    "    <allow user=\"*\"/>\n"
    "    <allow own=\"*\"/>\n"
    "    <allow send_destination=\"*\"/>\n"
    "    <allow receive_sender=\"*\"/>\n"
    "  </policy>\n"
    "</busconfig>\n";

// A daemon or a probe of the scenarios', quiet, and gone with them however
// they end: nothing of theirs outlives the namespace's last user.
pid_t spawn(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDOUT_FILENO);
        ::dup2(null, STDERR_FILENO);
        ::execv(argv.front(), argv.data());
        ::_exit(SetUpFailed);
    }
    return child;
}

void end(pid_t pid)
{
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

int exitCodeOf(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void record(const std::string& out, const std::string& name, int code)
{
    std::ofstream(out + "/" + name + ".code") << code << '\n';
}

// In the child: "nobody", standard error to the scenario's file.
void becomeNobody(const std::string& errorFile)
{
    const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (error < 0 || ::dup2(error, STDERR_FILENO) < 0 || ::setgroups(0, nullptr) != 0 || ::setgid(NoGroup) != 0
        || ::setuid(Nobody) != 0)
        ::_exit(SetUpFailed);
}

// pkexec as "nobody" with no terminal at all: a program of the desktop.
int withoutTerminal(const std::string& out, const std::string& name, const std::vector<std::string>& options)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        becomeNobody(out + "/" + name + ".err");
        std::vector<char*> argv{const_cast<char*>("/usr/bin/pkexec")};
        for (const std::string& option : options)
            argv.push_back(const_cast<char*>(option.c_str()));
        argv.push_back(const_cast<char*>("/bin/true"));
        argv.push_back(nullptr);
        ::execv(argv.front(), argv.data());
        ::_exit(SetUpFailed);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    record(out, name, exitCodeOf(status));
    return exitCodeOf(status);
}

bool waitFor(const std::function<bool()>& ready)
{
    const auto deadline = Clock::now() + std::chrono::seconds(15);
    while (Clock::now() < deadline) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// pkexec as "nobody" on a terminal of its own: with no agent it asks there
// itself, and every password typed is wrong.
void wrongPassword(const std::string& out)
{
    int terminal = -1;
    const pid_t child = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        becomeNobody(out + "/wrong-password.err");
        ::execl("/usr/bin/pkexec", "/usr/bin/pkexec", "/bin/true", static_cast<char*>(nullptr));
        ::_exit(SetUpFailed);
    }
    std::string seen;
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        if (::waitpid(child, &status, WNOHANG) == child) {
            record(out, "wrong-password", exitCodeOf(status));
            ::close(terminal);
            return;
        }
        pollfd item{terminal, POLLIN, 0};
        if (::poll(&item, 1, 200) <= 0)
            continue;
        char buffer[512];
        const ssize_t got = ::read(terminal, buffer, sizeof buffer);
        if (got <= 0) {
            ::waitpid(child, &status, 0);
            record(out, "wrong-password", exitCodeOf(status));
            ::close(terminal);
            return;
        }
        seen.append(buffer, static_cast<std::size_t>(got));
        if (const std::size_t prompt = seen.find("Password:"); prompt != std::string::npos) {
            seen.erase(0, prompt + 9);
            // The prompt comes before the agent turns echo off, which drops
            // what was typed ahead: the password waits for the silence.
            waitFor([terminal] {
                termios settings {};
                return ::tcgetattr(terminal, &settings) == 0 && (settings.c_lflag & ECHO) == 0;
            });
            constexpr char Wrong[] = "not-the-password\n";
            if (::write(terminal, Wrong, sizeof Wrong - 1) < 0)
                break;
        }
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    record(out, "wrong-password", -1);
    ::close(terminal);
}


// Root is always authorised: a pkexec of root's that runs tells polkitd answers.
bool polkitAnswers()
{
    const pid_t child = spawn({"/usr/bin/pkexec", "/bin/true"});
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && exitCodeOf(status) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || ::geteuid() != 0)
        return SetUpFailed;
    const std::string out = argv[1];
    if (::mount("quorvel-bus", "/run/dbus", "tmpfs", 0, "mode=0755") != 0) {
        std::perror("mount /run/dbus");
        return SetUpFailed;
    }
    const std::string config = out + "/bus.conf";
    std::ofstream(config) << BusConfig;
    pid_t bus = spawn({"/usr/bin/dbus-daemon", "--config-file=" + config, "--nofork"});
    struct stat socketInfo {};
    if (bus <= 0 || !waitFor([&] { return ::stat(Socket, &socketInfo) == 0; }))
        return SetUpFailed;
    pid_t polkitd = spawn({"/usr/lib/polkit-1/polkitd", "--no-debug"});
    if (polkitd <= 0 || !waitFor(polkitAnswers))
        return SetUpFailed;

    withoutTerminal(out, "no-agent", {});
    withoutTerminal(out, "no-agent-found", {"--disable-internal-agent"});
    wrongPassword(out);
    end(polkitd);
    withoutTerminal(out, "no-authority", {});
    end(bus);
    ::unlink(Socket);
    withoutTerminal(out, "no-bus", {});
    return 0;
}
