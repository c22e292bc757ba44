// Stands in for sluicer beside the launcher under test. It writes what it
// found to files beside itself and ends:
//   .args   its arguments after argv[0], each ended by a NUL byte
//   .facts  "pid", "sid", "cwd", "fd0".."fd2" (where they lead) and "fds"
//           (every open descriptor), one "key=value" a line
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::string self()
{
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("probe");
}

std::string linkOf(const std::string& path)
{
    char target[4096];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string("?");
}

std::string openDescriptors()
{
    std::string list;
    DIR* folder = ::opendir("/proc/self/fd");
    if (!folder)
        return "?";
    const std::string own = std::to_string(::dirfd(folder));
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && name != own)
            list += (list.empty() ? "" : ",") + name;
    }
    ::closedir(folder);
    return list;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string base = self();
    // Gathered before any file of ours is open.
    const std::string fds = openDescriptors();
    {
        std::ofstream args(base + ".args", std::ios::binary);
        for (int i = 1; i < argc; ++i)
            args << argv[i] << '\0';
    }
    std::ofstream facts(base + ".facts.part");
    facts << "pid=" << ::getpid() << "\nsid=" << ::getsid(0) << "\ncwd=" << linkOf("/proc/self/cwd")
          << "\nfd0=" << linkOf("/proc/self/fd/0") << "\nfd1=" << linkOf("/proc/self/fd/1")
          << "\nfd2=" << linkOf("/proc/self/fd/2") << "\nfds=" << fds << "\n";
    facts.close();
    // Whole or not there: the test waits for the name.
    std::rename((base + ".facts.part").c_str(), (base + ".facts").c_str());
    return 0;
}
