// Stand-in for libFuzzer's driver when building with g++: replays every file of the corpus folders
// given on the command line, then feeds a bounded, seeded run of mutations of them (and of random
// bytes) to the target. Deterministic, so a failure reproduces.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Calls the fuzz target linked in from elsewhere, first with each corpus file unchanged and then
// with altered copies. The target's return value is ignored, so a failure shows only by ending the
// process.
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

int main (int argc, char** argv)
{
    long runs = 10000;
    std::vector<std::vector<uint8_t>> corpus;
    for (int i = 1; i < argc; ++i)
    {
        std::string arg = argv[i];
        // A trailing "--runs" without a number falls through to the folder check.
        if (arg == "--runs" && i + 1 < argc)
        {
            runs = std::strtol (argv[++i], nullptr, 10);
            continue;
        }
        // With the error code, a missing path is skipped instead of throwing.
        std::error_code ec;
        if (!std::filesystem::is_directory (arg, ec))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator (arg))
        {
            std::ifstream in (entry.path(), std::ios::binary);
            corpus.emplace_back (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
        }
    }
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput (input.data(), input.size());
    // Adds one empty input after the replay so that the modulo below never divides by zero; the
    // summary then counts it as 1.
    if (corpus.empty())
        corpus.emplace_back();

    std::mt19937 rng (12345);
    std::vector<uint8_t> buffer;
    for (long run = 0; run < runs; ++run)
    {
        // Edits a copy, so changes do not build up across runs. Eight appends of 16 bytes add at
        // most 128 bytes.
        buffer = corpus[rng() % corpus.size()];
        const int edits = 1 + static_cast<int> (rng() % 8);
        for (int e = 0; e < edits; ++e)
        {
            switch (rng() % 4)
            {
                case 0:
                    if (!buffer.empty())
                        buffer[rng() % buffer.size()] = static_cast<uint8_t> (rng());
                    break;
                case 1:
                    // An empty buffer takes the byte at the start, avoiding a modulo by zero.
                    buffer.insert (buffer.begin() + static_cast<long> (buffer.empty() ? 0 : rng() % buffer.size()),
                                   static_cast<uint8_t> (rng()));
                    break;
                case 2:
                    // The new size is 0..size-1, so this always shortens.
                    if (!buffer.empty())
                        buffer.resize (rng() % buffer.size());
                    break;
                default:
                    for (int k = 0; k < 16; ++k)
                        buffer.push_back (static_cast<uint8_t> (rng()));
                    break;
            }
        }
        LLVMFuzzerTestOneInput (buffer.data(), buffer.size());
    }
    std::cout << "fuzz replay: " << corpus.size() << " corpus inputs, " << runs << " mutated runs, no fault\n";
    return 0;
}
