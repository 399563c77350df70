// A fixed random order of the numbers 0 .. n - 1.
#pragma once

#include <cstdint>
#include <vector>

namespace cv {

// Seeds the generator that TShuffledNumbers(n) draws from: a given seed makes
// every later order reproducible; RandomizeShuffledNumbers seeds it from the
// clock and the system's entropy source (the state at start-up).
void SetShuffledNumbersSeed(uint64_t seed);
void RandomizeShuffledNumbers();

// The numbers 0 .. n - 1, each exactly once, in an order fixed at creation
// (Fisher-Yates over a 64-bit Mersenne Twister, the same on every platform for
// a given seed). n below 1 gives no numbers. Holds 4 bytes per number.
class TShuffledNumbers {
public:
    // Draws from the package's generator (see SetShuffledNumbersSeed).
    explicit TShuffledNumbers(int32_t n);
    // Draws from a generator of its own seeded with `seed`: deterministic.
    TShuffledNumbers(int32_t n, uint64_t seed);

    int32_t Count() const { return static_cast<int32_t>(numbers_.size()); }
    // The number at position i of the order; -1 for i outside 0 .. Count() - 1.
    int32_t GetANumber(int32_t i) const;

private:
    std::vector<int32_t> numbers_;
};

}  // namespace cv
