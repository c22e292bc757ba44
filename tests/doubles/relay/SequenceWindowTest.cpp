#include "SequenceWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

// Copies of one packet arrive by several paths in any order: each number
// passes once, however far apart its copies, until it falls out of the window.
TEST(SequenceWindowTest, EachNumberPassesOnceWithinTheWindow)
{
    struct Offer {
        std::uint64_t sequence;
        bool first;
    };
    const std::uint64_t span = SequenceWindow::Span;
    const std::vector<Offer> offers{
        {5, true}, {5, false}, {3, true}, {7, true}, {3, false}, {6, true}, {7, false},
        // A jump of less than the window keeps what lies behind it.
        {5 + span - 1, true}, {6, false}, {7 + span, true},
        // Now 7 is the window's oldest slot's old tenant: reused for 7 + span, and 7 is too old.
        {7, false}, {8, true},
        // A jump beyond the whole window forgets everything before it.
        {100 * span, true}, {100 * span - 1, true}, {100 * span - span, false}, {100 * span, false},
    };
    SequenceWindow window;
    for (const Offer& offer : offers)
        EXPECT_EQ(window.firstTime(offer.sequence), offer.first) << "sequence " << offer.sequence;
}
