#pragma once
// 32-bit wrap-around of wider intermediate results, as int32 arithmetic
// would give it, without signed overflow.
#include <cstdint>

inline int32_t low32(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}
