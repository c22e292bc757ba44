#include "base/CrashDumpWriter.h"

#include "base/SignalSafeText.h"
#include "base/WholeFile.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <new>
#include <pthread.h>
#include <string_view>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

// Everything reached from onCrash runs inside a signal handler: no allocation,
// no locks, no stdio; only fixed buffers and async-signal-safe system calls.

namespace platform {

namespace {

constexpr std::array<int, 5> CrashSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t MaxFolderLength = 4000;
constexpr std::size_t MaxWordLength = 64;
// The kept dump path has the fixed size the crash line expects.
constexpr std::size_t DumpPathSize = 520;
constexpr std::size_t AlternateStackSize = 64 * 1024;
constexpr int MaxFrames = 64;
constexpr std::size_t MaxMapsLine = 512;

struct CrashSettings {
    char folder[MaxFolderLength + 1] = {};
    char prefix[MaxWordLength + 1] = {};
    char version[MaxWordLength + 1] = {};
    CrashDumpWriter::AfterDump afterDump = nullptr;
    int exitCode = 1;
    bool localTimeName = false;
    std::uint32_t abortCode = 0;
    bool withoutLinks = false;
    long utcOffsetSeconds = 0;
};

struct CivilTime {
    std::uint64_t year, month, day, hour, minute, second;
};

// Days since 1970-01-01 to a date (proleptic Gregorian): arithmetic only, as
// localtime_r is not async-signal-safe.
CivilTime civilTime(std::int64_t seconds)
{
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {std::uint64_t(year), std::uint64_t(month), std::uint64_t(day), std::uint64_t(rest / 3600),
            std::uint64_t(rest / 60 % 60), std::uint64_t(rest % 60)};
}

void twoDigits(SignalSafeText& out, std::uint64_t value)
{
    if (value < 10)
        out.text("0");
    out.decimal(value);
}

CrashSettings g_settings;
char g_dumpPath[DumpPathSize] = {};
std::atomic<long> g_crashingThread{0};

// Appends text and numbers to a fixed buffer, writing it out whenever it fills.
class DumpText {
public:
    explicit DumpText(int fd)
        : m_fd(fd)
    {
    }
    ~DumpText() { flush(); }
    DumpText(const DumpText&) = delete;
    DumpText& operator=(const DumpText&) = delete;

    DumpText& text(const char* value)
    {
        while (*value)
            put(*value++);
        return *this;
    }
    DumpText& decimal(std::uint64_t value)
    {
        char digits[SignalSafeText::MaxDecimalDigits];
        const std::size_t count = SignalSafeText::decimalDigits(value, digits);
        for (std::size_t i = 0; i < count; ++i)
            put(digits[i]);
        return *this;
    }
    DumpText& hex(std::uint64_t value)
    {
        text("0x");
        bool started = false;
        for (int shift = 60; shift >= 0; shift -= 4) {
            const auto digit = static_cast<unsigned>((value >> shift) & 0xF);
            started = started || digit != 0 || shift == 0;
            if (started)
                put("0123456789abcdef"[digit]);
        }
        return *this;
    }
    void put(char c)
    {
        if (m_size == sizeof m_buffer)
            flush();
        m_buffer[m_size++] = c;
    }
    void flush()
    {
        // A dump cut short by a full disk is still worth its first part.
        [[maybe_unused]] const int error = WholeFile::write(m_fd, std::string_view(m_buffer, m_size));
        m_size = 0;
    }

private:
    int m_fd;
    char m_buffer[1024] = {};
    std::size_t m_size = 0;
};

std::uint64_t unixMillisNow()
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000U + static_cast<std::uint64_t>(now.tv_nsec) / 1000000U;
}

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// mkdir -p: parents 0755, the folder itself 0700.
int makeAndOpenFolder()
{
    char partial[MaxFolderLength + 1];
    const std::size_t length = std::strlen(g_settings.folder);
    for (std::size_t i = 1; i <= length; ++i) {
        if (i < length && g_settings.folder[i] != '/')
            continue;
        std::memcpy(partial, g_settings.folder, i);
        partial[i] = '\0';
        ::mkdir(partial, i == length ? 0700 : 0755);
    }
    return ::open(g_settings.folder, FolderFlags);
}

// The same one step at a time from "/", each step made where missing and
// opened without following a link.
int makeAndOpenFolderWithoutLinks()
{
    const char* const path = g_settings.folder;
    const std::size_t length = std::strlen(path);
    int folder = ::open("/", FolderFlags);
    char step[MaxFolderLength + 1];
    std::size_t at = 0;
    while (folder >= 0) {
        while (at < length && path[at] == '/')
            ++at;
        if (at == length)
            return folder;
        std::size_t end = at;
        while (end < length && path[end] != '/')
            ++end;
        std::memcpy(step, path + at, end - at);
        step[end - at] = '\0';
        std::size_t rest = end;
        while (rest < length && path[rest] == '/')
            ++rest;
        ::mkdirat(folder, step, rest == length ? 0700 : 0755);
        const int next = ::openat(folder, step, FolderFlags);
        ::close(folder);
        folder = next;
        at = end;
    }
    return -1;
}

// Made as the settings say; then it must be ours and is made 0700.
int openCrashFolder()
{
    const int fd = g_settings.withoutLinks ? makeAndOpenFolderWithoutLinks() : makeAndOpenFolder();
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || ::fchmod(fd, 0700) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void writeRegisters(DumpText& out, const void* context)
{
    if (!context)
        return;
    const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
    struct Named {
        const char* name;
        int index;
    };
    static constexpr Named Registers[] = {{"rip", REG_RIP}, {"rsp", REG_RSP}, {"rbp", REG_RBP}, {"rax", REG_RAX},
        {"rbx", REG_RBX}, {"rcx", REG_RCX}, {"rdx", REG_RDX}, {"rsi", REG_RSI}, {"rdi", REG_RDI}, {"r8", REG_R8},
        {"r9", REG_R9}, {"r10", REG_R10}, {"r11", REG_R11}, {"r12", REG_R12}, {"r13", REG_R13}, {"r14", REG_R14},
        {"r15", REG_R15}, {"eflags", REG_EFL}};
    for (const Named& reg : Registers)
        out.text("register ").text(reg.name).text(" ").hex(static_cast<std::uint64_t>(machine->gregs[reg.index])).text("\n");
#elif defined(__aarch64__)
    for (int i = 0; i < 31; ++i)
        out.text("register x").decimal(static_cast<std::uint64_t>(i)).text(" ").hex(machine->regs[i]).text("\n");
    out.text("register sp ").hex(machine->sp).text("\nregister pc ").hex(machine->pc).text("\n");
#else
    (void)machine;
#endif
}

void writeFrames(DumpText& out)
{
    void* frames[MaxFrames];
    const int count = ::backtrace(frames, MaxFrames);
    for (int i = 0; i < count; ++i)
        out.text("frame ").hex(reinterpret_cast<std::uintptr_t>(frames[i])).text("\n");
}

// File-backed mappings only: the code and data of the program and its libraries.
void writeModules(DumpText& out)
{
    const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0)
        return;
    char line[MaxMapsLine + 1];
    std::size_t used = 0;
    char chunk[1024];
    for (;;) {
        const ssize_t got = ::read(maps, chunk, sizeof chunk);
        if (got <= 0)
            break;
        for (ssize_t i = 0; i < got; ++i) {
            if (chunk[i] != '\n') {
                if (used < MaxMapsLine)
                    line[used++] = chunk[i];
                continue;
            }
            line[used] = '\0';
            const char* path = std::strchr(line, '/');
            if (path)
                out.text("module ").text(line).text("\n");
            used = 0;
        }
    }
    ::close(maps);
}

void writeDumpBody(int fd, int signalNumber, const siginfo_t* info, const void* context, std::uint64_t millis)
{
    DumpText out(fd);
    out.text("quorvel-crash-dump 1\nversion ").text(g_settings.version).text("\npid ");
    out.decimal(static_cast<std::uint64_t>(::getpid())).text("\ntime_ms ").decimal(millis).text("\n");
    out.text("signal ").decimal(static_cast<std::uint64_t>(signalNumber)).text("\n");
    if (signalNumber == SIGABRT && g_settings.abortCode != 0)
        out.text("exception ").hex(g_settings.abortCode).text("\n");
    if (info) {
        out.text("code ").decimal(static_cast<std::uint64_t>(static_cast<std::uint32_t>(info->si_code))).text("\n");
        out.text("address ").hex(reinterpret_cast<std::uintptr_t>(info->si_addr)).text("\n");
    }
    writeRegisters(out, context);
    writeFrames(out);
    writeModules(out);
    out.text("end\n");
}

// Fills g_dumpPath only when the whole dump was written.
void writeDump(int signalNumber, const siginfo_t* info, const void* context)
{
    g_dumpPath[0] = '\0';
    const std::uint64_t millis = unixMillisNow();
    char name[2 * MaxWordLength + 64];
    SignalSafeText nameText(name, sizeof name);
    if (g_settings.localTimeName) {
        const CivilTime local = civilTime(std::int64_t(millis / 1000) + g_settings.utcOffsetSeconds);
        nameText.text(g_settings.prefix).text("-").text(g_settings.version).text("-").decimal(local.year);
        twoDigits(nameText, local.month);
        twoDigits(nameText, local.day);
        nameText.text("-");
        twoDigits(nameText, local.hour);
        twoDigits(nameText, local.minute);
        twoDigits(nameText, local.second);
        nameText.text(".dmp");
    } else {
        nameText.text(g_settings.prefix).text("-").decimal(millis).text("-");
        nameText.decimal(static_cast<std::uint64_t>(::getpid())).text(".dmp");
    }
    char path[DumpPathSize];
    SignalSafeText pathText(path, sizeof path);
    pathText.text(g_settings.folder).text("/").text(name);
    if (!nameText.isComplete() || !pathText.isComplete())
        return;
    const int folder = openCrashFolder();
    if (folder < 0)
        return;
    ::unlinkat(folder, name, 0);
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    ::close(folder);
    if (fd < 0)
        return;
    writeDumpBody(fd, signalNumber, info, context, millis);
    if (::close(fd) == 0)
        std::memcpy(g_dumpPath, path, pathText.size() + 1);
}

extern "C" void onCrash(int signalNumber, siginfo_t* info, void* context)
{
    const long self = ::syscall(SYS_gettid);
    long expected = 0;
    if (!g_crashingThread.compare_exchange_strong(expected, self)) {
        // This thread failed inside its own dump: end now. Another thread is
        // writing the one dump and will end the process.
        if (expected == self)
            ::_exit(g_settings.exitCode);
        for (;;)
            ::pause();
    }
    writeDump(signalNumber, info, context);
    if (g_settings.afterDump)
        g_settings.afterDump(signalNumber, g_dumpPath);
    ::_exit(g_settings.exitCode);
}

bool copyWord(char* target, std::size_t size, const std::string& value)
{
    if (value.size() >= size || value.find('\0') != std::string::npos)
        return false;
    std::memcpy(target, value.c_str(), value.size() + 1);
    return true;
}

// Frees the calling thread's alternate stack when the thread ends.
class AlternateStack {
public:
    ~AlternateStack()
    {
        if (!m_memory)
            return;
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_memory, AlternateStackSize);
    }
    bool prepare()
    {
        if (m_memory)
            return true;
        void* memory = ::mmap(nullptr, AlternateStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED)
            return false;
        stack_t stack {};
        stack.ss_sp = memory;
        stack.ss_size = AlternateStackSize;
        if (::sigaltstack(&stack, nullptr) != 0) {
            ::munmap(memory, AlternateStackSize);
            return false;
        }
        m_memory = memory;
        return true;
    }

private:
    void* m_memory = nullptr;
};

thread_local AlternateStack t_alternateStack;

// Whether new threads get their alternate stack as they start: once the
// handlers are in.
std::atomic<bool> g_coversNewThreads{false};

} // namespace

bool CrashDumpWriter::prepareThread()
{
    return t_alternateStack.prepare();
}

bool CrashDumpWriter::prepareFolder()
{
    const int folder = openCrashFolder();
    if (folder < 0)
        return false;
    ::close(folder);
    return true;
}

bool CrashDumpWriter::install(const Settings& settings)
{
    if (settings.folder.size() > MaxFolderLength || settings.folder.empty() || settings.folder.front() != '/'
        || !copyWord(g_settings.folder, sizeof g_settings.folder, settings.folder)
        || !copyWord(g_settings.prefix, sizeof g_settings.prefix, settings.filePrefix)
        || !copyWord(g_settings.version, sizeof g_settings.version, settings.version))
        return false;
    g_settings.afterDump = settings.afterDump;
    g_settings.exitCode = settings.exitCode;
    g_settings.localTimeName = settings.localTimeName;
    g_settings.abortCode = settings.abortCode;
    g_settings.withoutLinks = settings.withoutLinks;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    g_settings.utcOffsetSeconds = ::localtime_r(&now, &local) ? local.tm_gmtoff : 0;

    // The first backtrace() loads the unwinder; do it now, not inside the handler.
    void* warmUp[1];
    ::backtrace(warmUp, 1);

    if (!prepareThread())
        return false;
    struct sigaction action {};
    action.sa_sigaction = onCrash;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: a fault inside the handler comes back to it and ends the
    // process with the exit code instead of killing it by the signal.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    bool installed = true;
    for (const int signalNumber : CrashSignals)
        installed = ::sigaction(signalNumber, &action, nullptr) == 0 && installed;
    g_coversNewThreads.store(installed, std::memory_order_release);
    return installed;
}

} // namespace platform

// Every thread gets its alternate stack as it starts, those that libraries
// start included (Qt's thread pool, QThread, std::thread): the kernel gives a
// new thread none, and a stack overflow on a thread without one kills the
// process before any handler runs, leaving no dump. Defined in the program,
// this pthread_create comes before the C library's for every caller, shared
// libraries included, and hands the C library's a start routine that prepares
// the stack first. A sanitized build leaves thread starts to the sanitizer,
// which intercepts them itself and gives each thread an alternate stack.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORVEL_SANITIZER_STARTS_THREADS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define QUORVEL_SANITIZER_STARTS_THREADS 1
#endif
#endif

#ifndef QUORVEL_SANITIZER_STARTS_THREADS

namespace {

using ThreadRoutine = void* (*)(void*);
using ThreadCreate = int (*)(pthread_t*, const pthread_attr_t*, ThreadRoutine, void*);

struct PendingStart {
    ThreadRoutine routine;
    void* argument;
};

ThreadCreate systemThreadCreate()
{
    static const auto create = reinterpret_cast<ThreadCreate>(::dlsym(RTLD_NEXT, "pthread_create"));
    return create;
}

void* startWithAlternateStack(void* pending)
{
    const PendingStart start = *static_cast<PendingStart*>(pending);
    delete static_cast<PendingStart*>(pending);
    platform::CrashDumpWriter::prepareThread();
    return start.routine(start.argument);
}

} // namespace

extern "C" int pthread_create(pthread_t* __restrict thread, const pthread_attr_t* __restrict attributes,
    ThreadRoutine routine, void* __restrict argument) noexcept
{
    const ThreadCreate create = systemThreadCreate();
    if (create == nullptr)
        return EAGAIN;
    if (!platform::g_coversNewThreads.load(std::memory_order_acquire))
        return create(thread, attributes, routine, argument);
    auto* pending = new (std::nothrow) PendingStart{routine, argument};
    if (pending == nullptr)
        return EAGAIN;
    const int error = create(thread, attributes, startWithAlternateStack, pending);
    if (error != 0)
        delete pending;
    return error;
}

#endif
