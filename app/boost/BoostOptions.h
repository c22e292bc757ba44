#pragma once

// The five switches of the game boost, in step order.
struct BoostOptions {
    bool highPriority = false;
    bool noPowerThrottling = false;
    bool powerPlan = false;
    bool calmBackground = false;
    bool performanceCores = false;
};
