#include "SelfTestRuns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using selftest::Case;
using selftest::expectRuns;


std::vector<std::string> localDest(std::vector<std::string> addresses)
{
    addresses.insert(addresses.begin(), "--selftest-local-dest");
    return addresses;
}

std::vector<std::string> pickSlot(const std::string& slots, const std::string& query)
{
    return {"--selftest-pick-slot", slots, query};
}

// Two slots over the same ports: the first bound to process 42 with the
// given marks, the second open to all.
std::string boundThenOpen(const std::string& marks)
{
    return "27000-27100;" + marks + ";42+7/27000-27100;;";
}

} // namespace

TEST(FlowSelfTestsTest, ChecksumAgreesWithTheCaptureLayersRoutineAndTakesNoArguments)
{
    expectRuns({
        {{"--selftest-checksum"}, "PARSE_OK TCP_OK UDP_OK SAME\n", 0},
        {{"--selftest-checksum", "x"}, "", 2},
    });
}

TEST(FlowSelfTestsTest, LocalDestTellsLocalFromRemoteAtEveryNetworksEdges)
{
    expectRuns({
        {localDest({"10.1.2.3", "192.0.2.7"}), "LR\n", 0},
        {localDest({"0.255.255.255", "1.0.0.0", "127.0.0.1", "128.0.0.1"}), "LRLR\n", 0},
        {localDest({"169.253.255.255", "169.254.0.1", "169.255.0.0"}), "RLR\n", 0},
        {localDest({"172.15.255.255", "172.16.0.0", "172.31.255.255", "172.32.0.0"}), "RLLR\n", 0},
        {localDest({"192.167.255.255", "192.168.0.0", "192.168.255.255", "192.169.0.0"}), "RLLR\n", 0},
        {localDest({"100.63.255.255", "100.64.0.0", "100.127.255.255", "100.128.0.0"}), "RLLR\n", 0},
        {localDest({"223.255.255.255", "224.0.0.0", "255.255.255.255"}), "RLL\n", 0},
        {localDest({"198.18.0.1", "8.8.8.8", "11.0.0.1"}), "RRR\n", 0},
    });
}

TEST(FlowSelfTestsTest, LocalDestRefusesAnythingButDottedAddressesAndPrintsNothing)
{
    expectRuns({
        {localDest({}), "", 2},
        {localDest({"10.0.0.1", "10.0.0"}), "", 2},
        {localDest({"1.2.3.256"}), "", 2},
        {localDest({""}), "", 2},
        {localDest({" 10.0.0.1"}), "", 2},
        {localDest({"10.0.0.1/8"}), "", 2},
        {localDest({"::1"}), "", 2},
        {localDest({"8.8.8.8", "host"}), "", 2},
    });
}

TEST(FlowSelfTestsTest, PickSlotPrefersTheOwnersBoundSlotThenTheFirstFallback)
{
    expectRuns({
        // A strict slot is never a fallback.
        {pickSlot("27000-27100;s;/27000-27100;;", "27050@?"), "1\nUNIAO 27000-27100\n", 0},
        {pickSlot("27000-27100;ps;42/27000-27100;;", "27050@42"), "0\nUNIAO 27000-27100\n", 0},
        {pickSlot("27000-27100;ps;42/27000-27100;;", "27050@43"), "1\nUNIAO 27000-27100\n", 0},
        // A bound slot serves its own process, and others as a fallback
        // unless it excludes itself from it; an unknown owner ignores f.
        {pickSlot(boundThenOpen("p"), "27000@7"), "0\nUNIAO 27000-27100\n", 0},
        {pickSlot(boundThenOpen("p"), "27000@8"), "0\nUNIAO 27000-27100\n", 0},
        {pickSlot(boundThenOpen("pf"), "27000@8"), "1\nUNIAO 27000-27100\n", 0},
        {pickSlot(boundThenOpen("fp"), "27100@42"), "0\nUNIAO 27000-27100\n", 0},
        {pickSlot(boundThenOpen("pf"), "27100@?"), "0\nUNIAO 27000-27100\n", 0},
        // f alone binds nothing.
        {pickSlot(boundThenOpen("f"), "27000@8"), "0\nUNIAO 27000-27100\n", 0},
        // Other letters are no marks.
        {pickSlot(boundThenOpen("xyz"), "27000@8"), "0\nUNIAO 27000-27100\n", 0},
        // The bound slot found first wins over an earlier open one.
        {pickSlot("27000-27100;;/27000-27100;p;42", "27000@42"), "1\nUNIAO 27000-27100\n", 0},
        {pickSlot("1000;;/2000-2001;;", "1500@?"), "-1\nUNIAO 1000-1000,2000-2001\n", 0},
        {pickSlot("1000;s;", "1000@?"), "-1\nUNIAO 1000-1000\n", 0},
    });
}

TEST(FlowSelfTestsTest, PickSlotUnitesTheRangesOfAllSlots)
{
    expectRuns({
        {pickSlot("1-10;;/11-20;;", "5@?"), "0\nUNIAO 1-20\n", 0},
        {pickSlot("30-40+1-5;;/3-8+50;s;/7-9;p;1", "50@?"), "-1\nUNIAO 1-9,30-40,50-50\n", 0},
        {pickSlot("65535;;/65000-65534;;", "65535@?"), "0\nUNIAO 65000-65535\n", 0},
        {pickSlot("1-100;;/20-30;;", "25@?"), "0\nUNIAO 1-100\n", 0},
        // Ports read like atoi: blanks, trailing text and no digits.
        {pickSlot(" 7x-9y+;;", "8@?"), "0\nUNIAO 7-9\n", 0},
        // A range running backwards holds no port.
        {pickSlot("20-10;;", "15@?"), "-1\nUNIAO \n", 0},
        {pickSlot("", "15@?"), "-1\nUNIAO \n", 0},
    });
}

TEST(FlowSelfTestsTest, PickSlotRefusesASlotOrQueryThatDoesNotRead)
{
    expectRuns({
        {pickSlot("1-10;p", "5@?"), "", 2},
        {pickSlot("1-10;;/11-20", "5@?"), "", 2},
        {pickSlot("1-10;;//11-20;;", "5@?"), "", 2},
        {pickSlot("1-10;;", "5"), "", 2},
        {pickSlot("1-10;;", ""), "", 2},
        {{"--selftest-pick-slot", "1-10;;"}, "", 2},
        {{"--selftest-pick-slot", "1-10;;", "5@?", "x"}, "", 2},
    });
}
