// The tunnel paths benchmark's probe: games that send from the game hosts'
// network namespaces, one per path, and a server that receives in the
// server's, all in this one process (a socket stays in the namespace it was
// made in), so send and arrival times come from one CLOCK_MONOTONIC.
//
//   bench_tunnel_paths_probe --server-ns NAME --server A.B.C.D:PORT
//       --path LABEL,GAME-NS,FROM [--path ...] [--game-uid UID] [--seconds S]
//       [--sizes 100,1200] [--rate-size 100] [--step-ms 500] [--searches N]
//       [--start PPS] [--ceiling PPS] [--cpu NAME,LABEL[/LABEL..],PID ...]
//
// With --game-uid the games' sockets are that account's, as a game's are
// the player's: sluicer captures only the sockets of the user it serves.
//
// Latency: every path sends at 128 Hz at the same time, each a fixed fraction
// of the period after the one before, so that all paths are sampled in the
// same seconds of whatever else the machine is doing. Loss-free rate: one
// path at a time, the others quiet, from --start datagrams a second up; the
// search runs --searches times over all paths in turn, and the median counts.
//
// Only datagrams that reach the server from a path's FROM address (the exit
// relay, the WireGuard address, or the game host itself for the direct path)
// count for it: one that came another way, such as a packet the capture
// queue let through when it was full, is a loss for the path.
//
// Prints one line per path: "result label=L p50_100=.. p99_100=.. lost_100=..
// ... lossfree=PPS ceiling=0|1 searches=PPS,PPS,.. stray=N", latencies in
// microseconds; ceiling=1 when even the highest rate tried (--ceiling) was
// carried. The rate steps go to standard error.
//
// With --kill-gap LABEL,PID,DIRECT-FROM (one or more) it measures only what
// a kill -9 of the sluicer on that path costs the game: the path's game sends
// at 1 kHz, the sluicer is killed half a second in, and the line "killgap
// label=L gap_us=.. dark_us=.. exit_us=.. lost=N" gives the time from the
// kill to the first datagram that arrived from DIRECT-FROM (the game host
// itself), the time between the last tunnelled arrival and that one, the
// time from the kill until the process had ended (its descriptors closed),
// and how many datagrams never arrived (-1: never).
//
// CPU per datagram: for every --cpu process, the processor time it used over
// the measured latency runs (warm-ups left out), and the datagrams the named
// paths carried in them. Two clocks: user + system from /proc/PID/stat,
// which counts in ticks of 10 ms, and the sum of the threads' run time from
// /proc/PID/task/*/schedstat in nanoseconds, precise enough for the few
// milliseconds that a thousand datagrams at 128 Hz cost. The same file gives
// the time the threads spent runnable but waiting for a processor, and how
// many times they were put on one (about their wake-ups, when they sleep
// between datagrams). One line per process: "cpu name=N paths=L/L.. datagrams=D
// stat_us=.. run_us=.. wait_us=.. slices=.." (microseconds and counts over
// the whole run).
//
// With --samples FILE every datagram of the measured latency runs is written
// there, one line each: "SIZE LABEL SEQUENCE LATENCY_US". The paths send the
// same sequence number in the same period, so a stall that several paths
// share shows as one sequence slow on all of them.
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint32_t Magic = 0x51564250; // "QVBP"
constexpr std::size_t HeaderSize = 24;      // magic, path, step, sequence, send time
constexpr std::size_t LargestPayload = 1400;
constexpr std::size_t Batch = 64;
constexpr double GameHz = 128.0;
constexpr std::uint32_t WarmUpPackets = 64;   // half a second at the game's rate
constexpr std::int64_t QuietNs = 150'000'000; // the end of a step: this long without a datagram
constexpr std::int64_t DrainLimitNs = 1'500'000'000;
constexpr int TriesPerRate = 2;

std::int64_t nowNs()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void sleepUntil(std::int64_t due)
{
    const timespec t{static_cast<time_t>(due / 1'000'000'000), static_cast<long>(due % 1'000'000'000)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// Sleeps until shortly before `due`, then spins, so that a datagram leaves
// within a few microseconds of its time.
std::int64_t waitUntil(std::int64_t due)
{
    std::int64_t now = nowNs();
    if (due > now + 60'000)
        sleepUntil(due - 40'000);
    while ((now = nowNs()) < due) {
    }
    return now;
}

struct PathOption {
    std::string label;
    std::string gameNs;
    std::uint32_t from = 0;
};

struct KillGapOption {
    std::string label;
    pid_t pid = 0;
    std::uint32_t direct = 0;
};

// A process whose processor time is measured over the latency runs, and the
// paths whose datagrams it carries.
struct CpuWatch {
    std::string name;
    std::vector<std::string> paths;
    long pid = 0;
};

struct Options {
    std::vector<KillGapOption> killGaps;
    std::vector<CpuWatch> cpu;
    std::string serverNs;
    sockaddr_in server{};
    std::vector<PathOption> paths;
    double seconds = 4;
    std::vector<std::size_t> sizes{100, 1200};
    std::size_t rateSize = 100;
    std::int64_t stepNs = 500'000'000;
    int searches = 3;
    double start = 1000;
    double ceiling = 400'000;
    std::string samples;
    std::optional<uid_t> gameUid; // whose the games' sockets are; none: this process's
};

// "WORD,WORD,A.B.C.D", as --path and --kill-gap take it.
struct TwoWordsAndAddress {
    std::string first;
    std::string second;
    std::uint32_t address = 0;
};

std::optional<TwoWordsAndAddress> twoWordsAndAddressOf(const std::string& text)
{
    const std::size_t first = text.find(',');
    const std::size_t second = text.find(',', first + 1);
    in_addr address{};
    if (first == std::string::npos || second == std::string::npos
        || ::inet_pton(AF_INET, text.substr(second + 1).c_str(), &address) != 1)
        return std::nullopt;
    return TwoWordsAndAddress{text.substr(0, first), text.substr(first + 1, second - first - 1), address.s_addr};
}

std::optional<PathOption> pathOf(const std::string& text)
{
    const std::optional<TwoWordsAndAddress> words = twoWordsAndAddressOf(text);
    if (!words)
        return std::nullopt;
    return PathOption{words->first, words->second, words->address};
}

std::optional<KillGapOption> killGapOf(const std::string& text)
{
    const std::optional<TwoWordsAndAddress> words = twoWordsAndAddressOf(text);
    pid_t pid = 0;
    if (!words
        || std::from_chars(words->second.data(), words->second.data() + words->second.size(), pid).ec != std::errc()
        || pid <= 0)
        return std::nullopt;
    return KillGapOption{words->first, pid, words->address};
}

std::optional<CpuWatch> cpuWatchOf(const std::string& text)
{
    const std::size_t first = text.find(',');
    const std::size_t second = text.find(',', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return std::nullopt;
    CpuWatch watch{text.substr(0, first), {}, std::atol(text.substr(second + 1).c_str())};
    // Path labels hold '+' ("exit+2"): the list is split on '/'.
    std::istringstream labels(text.substr(first + 1, second - first - 1));
    for (std::string label; std::getline(labels, label, '/');)
        watch.paths.push_back(label);
    if (watch.pid <= 0 || watch.paths.empty())
        return std::nullopt;
    return watch;
}

bool sizeFits(std::size_t size)
{
    return size >= HeaderSize && size <= LargestPayload;
}

std::optional<Options> parse(int argc, char** argv)
{
    Options o;
    std::string server;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--server-ns") {
            o.serverNs = value;
        } else if (name == "--server") {
            server = value;
        } else if (name == "--path") {
            const std::optional<PathOption> path = pathOf(value);
            if (!path)
                return std::nullopt;
            o.paths.push_back(*path);
        } else if (name == "--kill-gap") {
            const std::optional<KillGapOption> gap = killGapOf(value);
            if (!gap)
                return std::nullopt;
            o.killGaps.push_back(*gap);
        } else if (name == "--cpu") {
            const std::optional<CpuWatch> watch = cpuWatchOf(value);
            if (!watch)
                return std::nullopt;
            o.cpu.push_back(*watch);
        } else if (name == "--seconds") {
            o.seconds = std::stod(value);
        } else if (name == "--rate-size") {
            o.rateSize = std::stoul(value);
        } else if (name == "--step-ms") {
            o.stepNs = std::stoll(value) * 1'000'000;
        } else if (name == "--searches") {
            o.searches = std::stoi(value);
        } else if (name == "--start") {
            o.start = std::stod(value);
        } else if (name == "--ceiling") {
            o.ceiling = std::stod(value);
        } else if (name == "--samples") {
            o.samples = value;
        } else if (name == "--game-uid") {
            o.gameUid = static_cast<uid_t>(std::stoul(value));
        } else if (name == "--sizes") {
            o.sizes.clear();
            std::istringstream list(value);
            for (std::string size; std::getline(list, size, ',');)
                o.sizes.push_back(std::stoul(size));
        } else {
            return std::nullopt;
        }
    }
    const std::size_t colon = server.rfind(':');
    o.server.sin_family = AF_INET;
    if (o.serverNs.empty() || o.paths.empty() || o.searches < 1 || colon == std::string::npos
        || ::inet_pton(AF_INET, server.substr(0, colon).c_str(), &o.server.sin_addr) != 1)
        return std::nullopt;
    o.server.sin_port = htons(static_cast<std::uint16_t>(std::stoi(server.substr(colon + 1))));
    if (!sizeFits(o.rateSize) || !std::all_of(o.sizes.begin(), o.sizes.end(), sizeFits))
        return std::nullopt;
    return o;
}

// A UDP socket made inside the named namespace; this thread goes back to its
// own namespace afterwards.
// The process's processor time so far, in microseconds, by both clocks; -1
// when the process is gone.
struct CpuTime {
    std::int64_t statMicros = -1; // user + system, whole ticks
    std::int64_t runMicros = -1;  // the live threads' run time
    std::int64_t waitMicros = 0;  // their time runnable, waiting for a processor
    std::int64_t slices = 0;      // how many times they were put on a processor
};

CpuTime cpuTimeOf(long pid)
{
    CpuTime time;
    const std::string folder = "/proc/" + std::to_string(pid);
    std::ifstream stat(folder + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return time;
    // The name in parentheses may hold spaces: the fields count from its end.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long long user = 0;
    long long system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::atoll(field.c_str());
        else if (i == 15)
            system = std::atoll(field.c_str());
    }
    time.statMicros = (user + system) * 1'000'000 / ::sysconf(_SC_CLK_TCK);
    DIR* tasks = ::opendir((folder + "/task").c_str());
    if (tasks == nullptr)
        return time;
    std::int64_t runNs = 0;
    std::int64_t waitNs = 0;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.')
            continue;
        std::ifstream schedstat(folder + "/task/" + task->d_name + "/schedstat");
        long long ns = 0;
        long long waited = 0;
        long long slices = 0;
        if (schedstat >> ns >> waited >> slices) {
            runNs += ns;
            waitNs += waited;
            time.slices += slices;
        }
    }
    ::closedir(tasks);
    time.runMicros = runNs / 1000;
    time.waitMicros = waitNs / 1000;
    return time;
}

// A UDP socket in the namespace, made under `uid` when one is given: the
// kernel stamps the file-system uid on a new socket.
int socketIn(const std::string& ns, std::optional<uid_t> uid = std::nullopt)
{
    const int home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    int fd = -1;
    if (home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0) {
        const auto previous = static_cast<uid_t>(::setfsuid(uid.value_or(::geteuid())));
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ::setfsuid(previous);
        if (::setns(home, CLONE_NEWNET) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    if (home >= 0)
        ::close(home);
    if (target >= 0)
        ::close(target);
    return fd;
}

struct Header {
    std::uint32_t magic;
    std::uint32_t path;
    std::uint32_t step;
    std::uint32_t sequence;
    std::int64_t sentNs;
};
static_assert(sizeof(Header) == HeaderSize);

struct Arrival {
    std::uint32_t path;
    std::uint32_t step;
    std::uint32_t sequence;
    std::int64_t latencyNs;
};

// The server: takes every datagram, keeps those that came by their path. It
// polls its socket without ever sleeping, on a processor of its own: a server
// that sleeps between datagrams has the kernel wake it for each one, and that
// wake-up is paid by whoever delivers the datagram, which is the relay or
// tunnel under test (and on this VM, costs about a third of a relay's time).
// Arrival times also stay free of the wake-up's delay.
class Receiver {
public:
    Receiver(int fd, std::vector<std::uint32_t> fromByPath)
        : m_fd(fd)
        , m_fromByPath(std::move(fromByPath))
        , m_stray(m_fromByPath.size())
    {
        const int buffer = 16 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUFFORCE, &buffer, sizeof buffer);
        m_thread = std::thread([this] { receive(); });
    }
    ~Receiver()
    {
        m_running = false;
        m_thread.join();
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    std::vector<Arrival> take()
    {
        const std::lock_guard guard(m_lock);
        std::vector<Arrival> taken;
        taken.swap(m_arrivals);
        return taken;
    }
    std::int64_t lastArrivalNs() const { return m_lastArrival.load(); }
    std::uint64_t stray(std::size_t path) const { return m_stray[path].load(); }

private:
    void receive()
    {
        std::vector<unsigned char> buffers(Batch * 2048);
        sockaddr_in sources[Batch];
        iovec io[Batch];
        mmsghdr messages[Batch];
        while (m_running) {
            for (std::size_t i = 0; i < Batch; ++i) {
                io[i] = {buffers.data() + i * 2048, 2048};
                messages[i] = {};
                messages[i].msg_hdr.msg_name = &sources[i];
                messages[i].msg_hdr.msg_namelen = sizeof sources[i];
                messages[i].msg_hdr.msg_iov = &io[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int got = ::recvmmsg(m_fd, messages, Batch, MSG_DONTWAIT, nullptr);
            if (got > 0)
                keep(messages, sources, static_cast<std::size_t>(got), nowNs());
        }
    }

    void keep(const mmsghdr* messages, const sockaddr_in* sources, std::size_t count, std::int64_t arrival)
    {
        const std::lock_guard guard(m_lock);
        for (std::size_t i = 0; i < count; ++i) {
            Header header{};
            if (messages[i].msg_len < HeaderSize)
                continue;
            std::memcpy(&header, messages[i].msg_hdr.msg_iov->iov_base, HeaderSize);
            if (header.magic != Magic || header.path >= m_fromByPath.size())
                continue;
            if (sources[i].sin_addr.s_addr != m_fromByPath[header.path]) {
                m_stray[header.path].fetch_add(1);
                continue;
            }
            m_arrivals.push_back({header.path, header.step, header.sequence, arrival - header.sentNs});
        }
        m_lastArrival.store(arrival);
    }

    int m_fd;
    std::vector<std::uint32_t> m_fromByPath;
    std::vector<std::atomic<std::uint64_t>> m_stray;
    std::atomic<bool> m_running{true};
    std::atomic<std::int64_t> m_lastArrival{0};
    std::mutex m_lock;
    std::vector<Arrival> m_arrivals;
    std::thread m_thread;
};

// One path's game: datagrams stamped just before they leave.
class Sender {
public:
    Sender(int fd, std::uint32_t path, const sockaddr_in& server)
        : m_fd(fd)
        , m_path(path)
    {
        ::connect(m_fd, reinterpret_cast<const sockaddr*>(&server), sizeof server);
        const int buffer = 8 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUFFORCE, &buffer, sizeof buffer);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() { ::close(m_fd); }

    void sendOne(std::uint32_t step, std::uint32_t sequence, std::size_t size)
    {
        std::vector<unsigned char> payload(size, 0x5A);
        stamp(payload.data(), step, sequence);
        [[maybe_unused]] const ssize_t sent = ::send(m_fd, payload.data(), size, 0);
    }

    // `count` datagrams at `rate` per second, several at once when more than
    // one is due; false when they could not go out at that pace (the last
    // left more than a tenth late).
    bool sendAtRate(std::uint32_t step, std::uint32_t count, double rate, std::size_t size)
    {
        std::vector<unsigned char> payloads(Batch * size, 0x5A);
        iovec io[Batch];
        mmsghdr messages[Batch] = {};
        const std::int64_t start = nowNs();
        const double intervalNs = 1e9 / rate;
        std::uint32_t next = 0;
        while (next < count) {
            const std::int64_t now = waitUntil(start + static_cast<std::int64_t>(next * intervalNs));
            const auto due = static_cast<std::uint32_t>(static_cast<double>(now - start) / intervalNs) + 1;
            const std::uint32_t burst = std::clamp<std::uint32_t>(
                std::min(due, count) - std::min(next, due), 1, static_cast<std::uint32_t>(Batch));
            for (std::uint32_t i = 0; i < burst && next + i < count; ++i) {
                unsigned char* p = payloads.data() + i * size;
                stamp(p, step, next + i);
                io[i] = {p, size};
                messages[i].msg_hdr.msg_iov = &io[i];
                messages[i].msg_hdr.msg_iovlen = 1;
            }
            const int sent = ::sendmmsg(m_fd, messages, std::min(burst, count - next), 0);
            next += sent > 0 ? static_cast<std::uint32_t>(sent) : 0;
        }
        const double planned = count * intervalNs;
        return nowNs() - start <= static_cast<std::int64_t>(planned * 1.1) + 2'000'000;
    }

private:
    void stamp(unsigned char* payload, std::uint32_t step, std::uint32_t sequence) const
    {
        const Header header{Magic, m_path, step, sequence, nowNs()};
        std::memcpy(payload, &header, HeaderSize);
    }

    int m_fd;
    std::uint32_t m_path;
};

struct StepResult {
    std::uint32_t distinct = 0;
    std::vector<std::int64_t> latenciesNs;
};

class Probe {
public:
    Probe(const Options& options, std::vector<std::unique_ptr<Sender>> senders, int serverFd)
        : m_options(options)
        , m_senders(std::move(senders))
        , m_receiver(serverFd, fromByPath(options))
        , m_lines(options.paths.size())
        , m_searches(options.paths.size())
        , m_carried(options.paths.size())
        , m_cpuUsed(options.cpu.size(), CpuTime{0, 0, 0, 0})
    {
        for (std::size_t k = 0; k < m_lines.size(); ++k)
            m_lines[k] = "result label=" + options.paths[k].label;
    }

    void measureLatency(std::size_t size)
    {
        sendInterleaved(++m_step, WarmUpPackets, size);
        drain();
        m_receiver.take();
        const auto count = static_cast<std::uint32_t>(m_options.seconds * GameHz);
        const std::uint32_t step = ++m_step;
        const std::vector<CpuTime> before = cpuTimes();
        sendInterleaved(step, count, size);
        drain();
        addCpuUsed(before, cpuTimes());
        const std::vector<Arrival> arrivals = m_receiver.take();
        writeSamples(arrivals, step, count, size);
        const std::string s = std::to_string(size);
        for (std::size_t k = 0; k < m_senders.size(); ++k) {
            StepResult result = collect(arrivals, static_cast<std::uint32_t>(k), step, count);
            m_carried[k] += result.distinct;
            std::sort(result.latenciesNs.begin(), result.latenciesNs.end());
            m_lines[k] += " p50_" + s + "=" + micros(percentile(result.latenciesNs, 0.50)) + " p99_" + s + "="
                + micros(percentile(result.latenciesNs, 0.99)) + " lost_" + s + "="
                + std::to_string(count - result.distinct);
        }
    }

    // Doubles the rate until a step is not carried whole, then narrows the
    // gap between the last rate carried and the first one not carried.
    void searchLossFreeRate(std::size_t path)
    {
        double good = 0;
        double bad = 0;
        for (double rate = m_options.start; rate <= m_options.ceiling; rate *= 2) {
            if (!carries(path, rate)) {
                bad = rate;
                break;
            }
            good = rate;
        }
        for (int round = 0; round < 4 && bad > 0 && good > 0; ++round) {
            const double middle = std::round((good + bad) / 2);
            (carries(path, middle) ? good : bad) = middle;
        }
        m_searches[path].push_back({static_cast<long>(good), bad == 0});
    }

    // The median search, and every search's rate.
    void reportLossFreeRates()
    {
        for (std::size_t k = 0; k < m_searches.size(); ++k) {
            std::vector<Search> searches = m_searches[k];
            if (searches.empty())
                continue;
            std::string all;
            for (const Search& search : searches)
                all += (all.empty() ? "" : ",") + std::to_string(search.rate);
            std::sort(searches.begin(), searches.end(),
                [](const Search& a, const Search& b) { return a.rate < b.rate; });
            const Search& median = searches[searches.size() / 2];
            m_lines[k] += " lossfree=" + std::to_string(median.rate) + " ceiling=" + (median.atCeiling ? "1" : "0")
                + " searches=" + all;
        }
    }

    std::vector<std::string> lines() const
    {
        std::vector<std::string> all = m_lines;
        for (std::size_t k = 0; k < all.size(); ++k)
            all[k] += " stray=" + std::to_string(m_receiver.stray(k));
        for (std::size_t w = 0; w < m_options.cpu.size(); ++w) {
            const CpuWatch& watch = m_options.cpu[w];
            std::uint64_t datagrams = 0;
            std::string paths;
            for (const std::string& label : watch.paths) {
                paths += (paths.empty() ? "" : "/") + label;
                for (std::size_t k = 0; k < m_options.paths.size(); ++k)
                    datagrams += m_options.paths[k].label == label ? m_carried[k] : 0;
            }
            all.push_back("cpu name=" + watch.name + " paths=" + paths + " datagrams=" + std::to_string(datagrams)
                + " stat_us=" + std::to_string(m_cpuUsed[w].statMicros)
                + " run_us=" + std::to_string(m_cpuUsed[w].runMicros)
                + " wait_us=" + std::to_string(m_cpuUsed[w].waitMicros) + " slices=" + std::to_string(m_cpuUsed[w].slices));
        }
        return all;
    }

private:
    static std::vector<std::uint32_t> fromByPath(const Options& options)
    {
        std::vector<std::uint32_t> from;
        for (const PathOption& path : options.paths)
            from.push_back(path.from);
        return from;
    }

    std::vector<CpuTime> cpuTimes() const
    {
        std::vector<CpuTime> times;
        for (const CpuWatch& watch : m_options.cpu)
            times.push_back(cpuTimeOf(watch.pid));
        return times;
    }

    // A process that went away in the middle leaves its figures at -1.
    void addCpuUsed(const std::vector<CpuTime>& before, const std::vector<CpuTime>& after)
    {
        for (std::size_t w = 0; w < m_cpuUsed.size(); ++w) {
            CpuTime& used = m_cpuUsed[w];
            if (used.statMicros < 0 || before[w].runMicros < 0 || after[w].runMicros < 0) {
                used = {};
                continue;
            }
            used.statMicros += after[w].statMicros - before[w].statMicros;
            used.runMicros += after[w].runMicros - before[w].runMicros;
            used.waitMicros += after[w].waitMicros - before[w].waitMicros;
            used.slices += after[w].slices - before[w].slices;
        }
    }

    void writeSamples(const std::vector<Arrival>& arrivals, std::uint32_t step, std::uint32_t count, std::size_t size)
    {
        if (m_options.samples.empty())
            return;
        std::ofstream out(m_options.samples, std::ios::app);
        for (const Arrival& a : arrivals) {
            if (a.step == step && a.sequence < count && a.path < m_options.paths.size())
                out << size << ' ' << m_options.paths[a.path].label << ' ' << a.sequence << ' ' << micros(a.latencyNs)
                    << '\n';
        }
    }

    // Every path at the game's rate, path k a k-th share of the period late.
    void sendInterleaved(std::uint32_t step, std::uint32_t count, std::size_t size)
    {
        const double periodNs = 1e9 / GameHz;
        const double shareNs = periodNs / static_cast<double>(m_senders.size());
        const std::int64_t start = nowNs() + 1'000'000;
        for (std::uint32_t i = 0; i < count; ++i) {
            for (std::size_t k = 0; k < m_senders.size(); ++k) {
                waitUntil(start + static_cast<std::int64_t>(i * periodNs + static_cast<double>(k) * shareNs));
                m_senders[k]->sendOne(step, i, size);
            }
        }
    }

    // A step is carried when every datagram arrived and the sender kept its
    // pace: a path that pushes back on the game's socket does not carry the
    // rate either. A machine shared with other work can stall any path for a
    // moment, so a rate gets a second try before it counts as not carried.
    bool carries(std::size_t path, double rate)
    {
        const auto count = static_cast<std::uint32_t>(rate * static_cast<double>(m_options.stepNs) / 1e9);
        for (int attempt = 0; attempt < TriesPerRate; ++attempt) {
            const std::uint32_t step = ++m_step;
            const bool paced = m_senders[path]->sendAtRate(step, count, rate, m_options.rateSize);
            drain();
            const StepResult result = collect(m_receiver.take(), static_cast<std::uint32_t>(path), step, count);
            std::cerr << m_options.paths[path].label << ": " << static_cast<long>(rate) << "/s, " << result.distinct
                      << " of " << count << " arrived" << (paced ? "" : ", sender held back") << "\n";
            if (paced && result.distinct == count)
                return true;
        }
        return false;
    }

    // Waits until nothing has arrived for a while after the last send.
    void drain()
    {
        const std::int64_t sentAt = nowNs();
        while (nowNs() - sentAt < DrainLimitNs && nowNs() - std::max(m_receiver.lastArrivalNs(), sentAt) < QuietNs)
            sleepUntil(nowNs() + 10'000'000);
    }

    static StepResult collect(const std::vector<Arrival>& arrivals, std::uint32_t path, std::uint32_t step,
        std::uint32_t count)
    {
        StepResult result;
        std::vector<bool> seen(count, false);
        for (const Arrival& a : arrivals) {
            if (a.path != path || a.step != step || a.sequence >= count || seen[a.sequence])
                continue;
            seen[a.sequence] = true;
            ++result.distinct;
            result.latenciesNs.push_back(a.latencyNs);
        }
        return result;
    }

    static std::int64_t percentile(const std::vector<std::int64_t>& sorted, double p)
    {
        if (sorted.empty())
            return -1;
        const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
        return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
    }

    static std::string micros(std::int64_t ns)
    {
        if (ns < 0)
            return "-";
        char text[32];
        std::snprintf(text, sizeof text, "%.1f", static_cast<double>(ns) / 1000.0);
        return text;
    }

    const Options& m_options;
    std::vector<std::unique_ptr<Sender>> m_senders;
    Receiver m_receiver;
    std::vector<std::string> m_lines;
    struct Search {
        long rate;
        bool atCeiling; // even the highest rate tried was carried
    };
    std::vector<std::vector<Search>> m_searches;
    std::vector<std::uint64_t> m_carried; // per path, over the latency runs
    std::vector<CpuTime> m_cpuUsed;       // per watched process, over the latency runs
    std::uint32_t m_step = 0;
};

// What a kill -9 of a path's sluicer costs its game at 1 kHz. The server
// keeps every stamped datagram with its source; the game sends on through
// the kill.
class KillGap {
public:
    static constexpr std::uint32_t Datagrams = 1500;
    static constexpr std::uint32_t KilledAt = 500;
    static constexpr std::int64_t IntervalNs = 1'000'000;

    KillGap(int serverFd, Sender& game, std::uint32_t tunnelFrom)
        : m_fd(serverFd)
        , m_game(game)
        , m_tunnelFrom(tunnelFrom)
    {
    }

    std::string measure(const KillGapOption& option)
    {
        m_arrivals.clear();
        std::atomic<bool> receiving{true};
        std::thread receiver([&] { receive(receiving); });
        const int process = static_cast<int>(::syscall(SYS_pidfd_open, option.pid, 0));
        std::atomic<std::int64_t> endedNs{-1};
        std::thread watcher([&] {
            pollfd ended{process, POLLIN, 0};
            if (process >= 0 && ::poll(&ended, 1, 5000) == 1)
                endedNs = nowNs();
        });
        std::int64_t killedNs = 0;
        const std::int64_t start = nowNs() + IntervalNs;
        for (std::uint32_t sequence = 0; sequence < Datagrams; ++sequence) {
            waitUntil(start + sequence * IntervalNs);
            if (sequence == KilledAt) {
                killedNs = nowNs();
                ::kill(option.pid, SIGKILL);
            }
            m_game.sendOne(0, sequence, 100);
        }
        sleepUntil(nowNs() + QuietNs);
        receiving = false;
        receiver.join();
        watcher.join();
        if (process >= 0)
            ::close(process);
        return line(option, killedNs) + " exit_us=" + std::to_string(endedNs < 0 ? -1 : (endedNs - killedNs) / 1000);
    }

private:
    struct Seen {
        std::uint32_t sequence;
        std::uint32_t from;
        std::int64_t arrivalNs;
    };

    void receive(const std::atomic<bool>& receiving)
    {
        unsigned char buffer[2048];
        while (receiving) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const ssize_t got
                = ::recvfrom(m_fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &size);
            if (got < static_cast<ssize_t>(HeaderSize))
                continue;
            Header header{};
            std::memcpy(&header, buffer, HeaderSize);
            if (header.magic == Magic)
                m_arrivals.push_back({header.sequence, from.sin_addr.s_addr, nowNs()});
        }
    }

    std::string line(const KillGapOption& option, std::int64_t killedNs) const
    {
        std::vector<bool> arrived(Datagrams);
        std::int64_t lastTunnelledNs = 0;
        std::int64_t firstDirectNs = -1;
        for (const Seen& seen : m_arrivals) {
            if (seen.sequence < Datagrams)
                arrived[seen.sequence] = true;
            if (seen.from == option.direct && firstDirectNs < 0)
                firstDirectNs = seen.arrivalNs;
            if (seen.from == m_tunnelFrom && firstDirectNs < 0)
                lastTunnelledNs = seen.arrivalNs;
        }
        const auto lost = std::count(arrived.begin(), arrived.end(), false);
        std::ostringstream text;
        text << "killgap label=" << option.label << " gap_us="
             << (firstDirectNs < 0 ? -1 : (firstDirectNs - killedNs) / 1000) << " dark_us="
             << (firstDirectNs < 0 ? -1 : (firstDirectNs - lastTunnelledNs) / 1000) << " lost=" << lost;
        return text.str();
    }

    int m_fd;
    Sender& m_game;
    std::uint32_t m_tunnelFrom;
    std::vector<Seen> m_arrivals;
};

int bindServer(const Options& options)
{
    const int fd = socketIn(options.serverNs);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = options.server.sin_port;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Options> options = parse(argc, argv);
    if (!options) {
        std::cerr << "usage: " << argv[0]
                  << " --server-ns NAME --server A.B.C.D:PORT --path LABEL,GAME-NS,FROM [--path ...] [--game-uid UID]"
                     " [--seconds S] [--sizes 100,1200] [--rate-size 100] [--step-ms 500] [--searches N] [--start PPS]"
                     " [--ceiling PPS] [--kill-gap LABEL,PID,DIRECT-FROM ...] [--cpu NAME,LABEL[/LABEL..],PID ...]\n";
        return 2;
    }
    const int server = bindServer(*options);
    std::vector<std::unique_ptr<Sender>> senders;
    for (std::size_t k = 0; k < options->paths.size(); ++k) {
        const int fd = socketIn(options->paths[k].gameNs, options->gameUid);
        if (fd < 0) {
            std::cerr << "no socket in " << options->paths[k].gameNs << ": " << std::strerror(errno) << "\n";
            return 1;
        }
        senders.push_back(std::make_unique<Sender>(fd, static_cast<std::uint32_t>(k), options->server));
    }
    if (server < 0) {
        std::cerr << "no server socket in " << options->serverNs << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    std::vector<std::string> lines;
    for (const KillGapOption& gap : options->killGaps) {
        const auto path = std::find_if(options->paths.begin(), options->paths.end(),
            [&gap](const PathOption& p) { return p.label == gap.label; });
        if (path == options->paths.end()) {
            std::cerr << "no path " << gap.label << "\n";
            return 2;
        }
        KillGap killGap(server, *senders[static_cast<std::size_t>(path - options->paths.begin())], path->from);
        lines.push_back(killGap.measure(gap));
    }
    if (options->killGaps.empty()) {
        Probe probe(*options, std::move(senders), server);
        for (const std::size_t size : options->sizes)
            probe.measureLatency(size);
        for (int round = 0; round < options->searches; ++round) {
            for (std::size_t k = 0; k < options->paths.size(); ++k)
                probe.searchLossFreeRate(k);
        }
        probe.reportLossFreeRates();
        lines = probe.lines();
    }
    ::close(server);
    for (const std::string& line : lines)
        std::cout << line << "\n";
    return 0;
}
