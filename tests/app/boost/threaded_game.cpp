// A stand-in game: a few threads that wait until the process is killed.
#include <thread>
#include <unistd.h>
#include <vector>

int main()
{
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([] {
            for (;;)
                ::pause();
        });
    for (;;)
        ::pause();
}
