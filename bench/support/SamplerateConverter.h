#pragma once
// libsamplerate as a streaming converter of planar float blocks: the peer the resampling benchmarks
// measure the stream against. Needs <samplerate.h> (Debian libsamplerate0-dev).

#include <samplerate.h>

#include <cstddef>
#include <vector>

namespace tlbench
{
class SamplerateConverter
{
public:
    /** converterType: SRC_SINC_BEST_QUALITY ... SRC_LINEAR; ratio: output rate over input rate. */
    SamplerateConverter (int converterType, int numChannels, double ratio, int maxBlock)
        : channels (numChannels),
          ratio (ratio),
          interleavedIn ((size_t) (maxBlock * numChannels)),
          interleavedOut ((size_t) ((maxBlock * ratio + 64) * numChannels)),
          planarOut ((size_t) numChannels)
    {
        int error = 0;
        state = src_new (converterType, numChannels, &error);
        for (auto& c : planarOut)
            c.resize (interleavedOut.size() / (size_t) numChannels);
    }

    ~SamplerateConverter() { src_delete (state); }

    SamplerateConverter (const SamplerateConverter&) = delete;
    SamplerateConverter& operator= (const SamplerateConverter&) = delete;

    /** Converts n frames (at most maxBlock) of every channel; returns the frames produced, which
        output() holds until the next call. */
    long process (const float* const* in, int n)
    {
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < channels; ++c)
                interleavedIn[(size_t) (i * channels + c)] = in[c][i];

        SRC_DATA d {};
        d.data_in = interleavedIn.data();
        d.data_out = interleavedOut.data();
        d.input_frames = n;
        d.output_frames = (long) (interleavedOut.size() / (size_t) channels);
        d.src_ratio = ratio;
        d.end_of_input = 0;
        src_process (state, &d);

        for (int c = 0; c < channels; ++c)
            for (long i = 0; i < d.output_frames_gen; ++i)
                planarOut[(size_t) c][(size_t) i] = interleavedOut[(size_t) (i * channels + c)];
        return d.output_frames_gen;
    }

    const float* output (int channel) const { return planarOut[(size_t) channel].data(); }

private:
    SRC_STATE* state = nullptr;
    int channels;
    double ratio;
    std::vector<float> interleavedIn, interleavedOut;
    std::vector<std::vector<float>> planarOut;
};
} // namespace tlbench
