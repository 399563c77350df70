// Replays fuzz inputs without libFuzzer: each argument is a file or a folder
// of files, each file one input. CV_REPLAY_REPEAT=N replays the whole set N
// times (default 1) and prints the time per input, so a run can be timed.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Input = std::vector<uint8_t>;

void Collect(const std::filesystem::path& file, std::vector<Input>& inputs) {
    std::ifstream in(file, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int RepeatCount() {
    const char* text = std::getenv("CV_REPLAY_REPEAT");
    const long n = text ? std::strtol(text, nullptr, 10) : 1;
    return n > 0 && n < 1000000000 ? static_cast<int>(n) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<Input> inputs;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path p(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec))
                if (e.is_regular_file()) Collect(e.path(), inputs);
        } else {
            Collect(p, inputs);
        }
    }
    const int repeat = RepeatCount();
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < repeat; ++r)
        for (const Input& bytes : inputs) LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const double runs = static_cast<double>(inputs.size()) * repeat;
    std::printf("%zu inputs replayed", inputs.size());
    if (repeat > 1) std::printf(" %d times", repeat);
    if (runs > 0) std::printf(": %.3f ms an input, %.0f inputs a second", took.count() * 1000 / runs, runs / took.count());
    std::printf("\n");
    return 0;
}
