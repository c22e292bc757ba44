/*
 * Stores what the code under test asks of a capture engine in public vectors, which the test reads
 * directly. The results a test can choose are injectError and tcpOpening, both set before the call
 * they answer. There is no lock, so calls and reads must not overlap between threads.
 */
#pragma once

#include "capture/CaptureEngine.h"

#include <arpa/inet.h>
#include <cstdint>
#include <string>
#include <vector>

// An engine that keeps the verdicts and the injected packets, for the code
// between the capture and the tunnel. Its TCP handle opens as told and never
// delivers a packet: the tests hand packets to the code under test directly.
class ScriptedEngine : public sluicer::CaptureEngine {
public:
    using Bytes = std::vector<unsigned char>;

    sluicer::EngineKind kind() const override { return sluicer::EngineKind::Divert; }
    unsigned long version() const override { return 0; }
    Outcome checkPrerequisites() override { return {}; }
    Outcome openUdpCapture(const std::string&) override { return {}; }
    Received receive(std::span<unsigned char>, std::size_t&, sluicer::CaptureInfo&) override
    {
        // Ends a receive loop at once; the length is left as the caller set it.
        return Received::Closed;
    }
    bool passOn(const sluicer::CaptureInfo& info) override
    {
        passed.push_back(info.packetId);
        return true;
    }
    bool consume(const sluicer::CaptureInfo& info) override
    {
        consumed.push_back(info.packetId);
        return true;
    }
    int inject(std::span<unsigned char> packet, const sluicer::CaptureInfo& info) override
    {
        // The four injected vectors grow together, so one index finds the packet, its direction,
        // its interface and its whole record. They are filled before injectError is returned, so a
        // failed injection is listed too.
        injected.emplace_back(packet.begin(), packet.end());
        injectedOutbound.push_back(info.outbound);
        injectedInterface.push_back(info.interfaceIndex);
        injectedInfo.push_back(info);
        return injectError;
    }
    void expectAnswers(std::uint32_t, std::uint16_t localPort, std::uint32_t, std::uint16_t) override
    {
        // The port arrives in network order; tests compare it in host order.
        expected.push_back(ntohs(localPort));
    }
    void expectTcpAnswers(std::uint32_t, std::uint16_t localPort, std::uint32_t, std::uint16_t) override
    {
        expectedTcp.push_back(ntohs(localPort));
    }
    Outcome openTcpCapture(const std::string& filter) override
    {
        tcpFilter = filter;
        // The filter is kept even when the opening is refused, but tcpOpen becomes true only for a
        // Ready outcome.
        tcpOpen = tcpOpening.status == Status::Ready;
        return tcpOpening;
    }
    void closeTcp() override { tcpOpen = false; }
    void shutdown() override { }
    void close() override { }

    std::vector<std::uint32_t> passed;
    std::vector<std::uint32_t> consumed;
    std::vector<Bytes> injected;
    std::vector<bool> injectedOutbound;
    std::vector<std::uint32_t> injectedInterface;
    std::vector<sluicer::CaptureInfo> injectedInfo;
    std::vector<std::uint16_t> expected;
    std::vector<std::uint16_t> expectedTcp;
    int injectError = 0;
    Outcome tcpOpening;
    std::string tcpFilter;
    bool tcpOpen = false;
};
