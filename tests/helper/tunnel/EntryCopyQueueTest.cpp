#include "base/WakeEvent.h"
#include "tunnel/EntryCopyQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace sluicer;
using namespace std::chrono_literals;

namespace {

bool stageText(EntryCopyQueue& queue, const std::string& text)
{
    return queue.stage(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

std::vector<std::string> readable(const EntryCopyQueue& queue)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < queue.available(); ++i) {
        std::size_t length = 0;
        const unsigned char* packet = queue.packet(i, length);
        texts.emplace_back(reinterpret_cast<const char*>(packet), length);
    }
    return texts;
}

} // namespace

// The reader sees nothing before the writer publishes (the exit copies have
// not left yet), then everything in the order staged; room comes back only
// as the reader releases, and slots are reused in order around the ring.
TEST(EntryCopyQueue, PublishedPacketsAreReadInOrderAndReleasedOnesMakeRoom)
{
    EntryCopyQueue queue(3);
    ASSERT_TRUE(stageText(queue, "a"));
    ASSERT_TRUE(stageText(queue, "bb"));
    EXPECT_EQ(queue.available(), 0u);
    EXPECT_TRUE(queue.isEmpty());
    queue.publish();
    EXPECT_EQ(readable(queue), (std::vector<std::string>{"a", "bb"}));
    EXPECT_FALSE(queue.isEmpty());

    ASSERT_TRUE(stageText(queue, "ccc"));
    EXPECT_FALSE(stageText(queue, "full")) << "three slots, none released";
    EXPECT_FALSE(stageText(queue, std::string(EntryCopyQueue::SlotSize + 1, 'L')));
    queue.release(1);
    ASSERT_TRUE(stageText(queue, "dddd"));
    EXPECT_EQ(readable(queue), (std::vector<std::string>{"bb"}));
    queue.publish();
    EXPECT_EQ(readable(queue), (std::vector<std::string>{"bb", "ccc", "dddd"}));
    queue.release(3);
    EXPECT_TRUE(queue.isEmpty());
}

// A reader asleep in wait() is woken by a publish from another thread, and by
// the stop event; with nothing of either it returns after its timeout.
TEST(EntryCopyQueue, AWaitingReaderWakesOnPublishAndOnStop)
{
    EntryCopyQueue queue(8);
    platform::WakeEvent stop;
    std::atomic<int> woken{0};
    std::thread reader([&] {
        queue.wait(stop.fd(), 10s);
        ++woken;
        queue.wait(stop.fd(), 10s); // returns at once: the packet is still there
        queue.release(queue.available());
        queue.wait(stop.fd(), 10s);
        ++woken;
    });
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(woken.load(), 0);
    ASSERT_TRUE(stageText(queue, "x"));
    queue.publish();
    while (woken.load() == 0)
        std::this_thread::sleep_for(1ms);
    stop.signal();
    reader.join();
    EXPECT_EQ(woken.load(), 2);
    EXPECT_TRUE(queue.isEmpty());

    const auto started = std::chrono::steady_clock::now();
    stop.clear();
    queue.wait(stop.fd(), 20ms);
    EXPECT_GE(std::chrono::steady_clock::now() - started, 20ms);
}
