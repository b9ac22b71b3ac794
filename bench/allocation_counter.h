#pragma once

#include <cstdint>

// How many times the program has allocated from the heap so far. Linking allocation_counter.cpp
// replaces the global operator new so that every allocation is counted.
std::uint64_t allocations_so_far() noexcept;
