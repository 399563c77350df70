#include "suite/runtimepack2/runtimepack2_shuffle.h"

#include <chrono>
#include <numeric>
#include <random>
#include <utility>

namespace cv {
namespace {

uint64_t ClockAndEntropySeed() {
    const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    std::random_device device;
    return ticks ^ (uint64_t{device()} << 32 | device());
}

std::mt19937_64& PackageGenerator() {
    static std::mt19937_64 generator{ClockAndEntropySeed()};
    return generator;
}

// A uniform draw from 0 .. bound - 1 without modulo bias; written out so that
// an order depends only on the seed, not on the standard library.
uint64_t Below(std::mt19937_64& g, uint64_t bound) {
    const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;  // draws at or above it are retried
    uint64_t r;
    do {
        r = g();
    } while (r >= limit);
    return r % bound;
}

std::vector<int32_t> Shuffled(int32_t n, std::mt19937_64& g) {
    std::vector<int32_t> numbers(n > 0 ? static_cast<std::size_t>(n) : 0);
    std::iota(numbers.begin(), numbers.end(), 0);
    for (std::size_t i = numbers.size(); i > 1; --i) std::swap(numbers[i - 1], numbers[Below(g, i)]);
    return numbers;
}

}  // namespace

void SetShuffledNumbersSeed(uint64_t seed) { PackageGenerator().seed(seed); }

void RandomizeShuffledNumbers() { PackageGenerator().seed(ClockAndEntropySeed()); }

TShuffledNumbers::TShuffledNumbers(int32_t n) : numbers_(Shuffled(n, PackageGenerator())) {}

TShuffledNumbers::TShuffledNumbers(int32_t n, uint64_t seed) {
    std::mt19937_64 generator{seed};
    numbers_ = Shuffled(n, generator);
}

int32_t TShuffledNumbers::GetANumber(int32_t i) const {
    if (i < 0 || i >= Count()) return -1;
    return numbers_[static_cast<std::size_t>(i)];
}

}  // namespace cv
