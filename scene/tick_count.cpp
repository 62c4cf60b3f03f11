#include "scene/tick_count.h"

// The shared tick counter, which is zero until the first tick.
std::atomic<int32_t> tick_count{0};
