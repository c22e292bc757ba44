/*
 * Parses kernel-style CPU lists and compares whole vectors, so order matters too.
 */
#include "boost/CpuList.h"

#include <gtest/gtest.h>

namespace {

struct ListCase {
    const char* text;
    std::vector<std::uint32_t> cpus;
};

class CpuListTest : public testing::TestWithParam<ListCase> {};

TEST_P(CpuListTest, ReadsTheKernelsFormat)
{
    EXPECT_EQ(platform::parseCpuList(GetParam().text), GetParam().cpus);
}

// A bad piece ends the reading but keeps what came before: `0-1,x,4` gives 0 and 1, without the 4.
INSTANTIATE_TEST_SUITE_P(Lists, CpuListTest,
    testing::Values(ListCase{"0-3\n", {0, 1, 2, 3}}, ListCase{"0,2,4-5", {0, 2, 4, 5}}, ListCase{"7", {7}},
        ListCase{"", {}}, ListCase{"3-1", {}}, ListCase{"0-1,x,4", {0, 1}}, ListCase{"0-99999999", {}},
        ListCase{"-1", {}}));

} // namespace
