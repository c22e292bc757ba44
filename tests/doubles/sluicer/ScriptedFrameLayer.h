#pragma once

#include "capture/FrameLayer.h"

#include "base/UniqueFd.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// A frame layer in memory, driven by the test. Its adapters, refusals and the
// frames each adapter holds back are scripted; what the engine did with it is
// recorded in one FrameLayerLog that the test keeps after the engine took the
// layer. Each adapter's event is an eventfd, readable while frames wait.
//
// Calls are recorded as words: "open", "adapters", "load <rows>", "event <h>",
// "close-event <h>", "mode <h> <0|1>", "read-failed <h>", "flush <h>", "reset";
// the injection device's handle is written "inj".
struct FrameLayerLog {
    using Frame = sluicer::FrameLayer::Frame;

    struct Sent {
        bool toAdapter = false;
        std::uint64_t adapter = 0;
        std::uint32_t flags = 0;
        std::uint32_t vlanTag = 0;
        std::vector<unsigned char> bytes;
    };

    struct Script {
        std::vector<sluicer::FrameLayer::Adapter> adapters;
        int adaptersError = 0;
        int tableError = 0;
        std::set<std::uint64_t> refusedEvents;
        std::set<std::uint64_t> refusedModes;
        std::set<std::uint64_t> failingReads;
        sluicer::CaptureEngine::Outcome opening;
        std::string injectionDevice = "scripted-inj";
    };

    explicit FrameLayerLog(Script scripted);

    // A frame the adapter holds back for the engine.
    void hold(std::uint64_t adapter, const Frame& frame);
    // Waits until at least `count` frames were sent, or a few seconds passed.
    std::vector<Sent> awaitSends(std::size_t count);
    std::vector<Sent> sends();
    std::vector<std::string> calls();
    std::vector<sluicer::FrameLayer::FilterRow> table();
    // Waits until `call` was recorded; false after a few seconds.
    bool awaitCall(const std::string& call);

    std::mutex lock;
    std::condition_variable changed;
    Script script;
    std::vector<std::string> callList;
    std::vector<sluicer::FrameLayer::FilterRow> loaded;
    std::vector<Sent> sent;
    std::map<std::uint64_t, std::deque<Frame>> held;
    std::map<std::uint64_t, platform::UniqueFd> events;

    void note(const std::string& call);
    static std::string name(std::uint64_t adapter);
};

class ScriptedFrameLayer : public sluicer::FrameLayer {
public:
    explicit ScriptedFrameLayer(std::shared_ptr<FrameLayerLog> log);

    sluicer::CaptureEngine::Outcome open(const std::function<bool(pid_t)>& isStale) override;
    std::string injectionDeviceName() const override;
    int adapters(std::vector<Adapter>& list) override;
    int loadFilterTable(std::span<const FilterRow> rows) override;
    void resetFilterTable() override;
    int openPacketEvent(std::uint64_t adapter, int& error) override;
    void closePacketEvent(std::uint64_t adapter) override;
    int setAdapterMode(std::uint64_t adapter, Mode mode) override;
    int readPackets(std::uint64_t adapter, std::span<Frame> frames, std::size_t& filled) override;
    int sendToAdapter(std::uint64_t adapter, const Frame& frame) override;
    int sendToStack(std::uint64_t adapter, const Frame& frame) override;
    void flush(std::uint64_t adapter) override;

private:
    int send(bool toAdapter, std::uint64_t adapter, const Frame& frame);

    std::shared_ptr<FrameLayerLog> m_log;
};
