// Overview bytes of any length and the page's start, length, loop and playhead values through the
// waveform outline and the overlay geometry: every point and marker stays inside the graph.
#include "gui_brenvik/StartLoopGraph.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
template <typename T>
T take (const uint8_t*& data, size_t& size)
{
    T v {};
    const size_t n = size < sizeof (T) ? size : sizeof (T);
    std::memcpy (&v, data, n);
    data += n;
    size -= n;
    return v;
}

void check (bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    using namespace Brenvik;
    // The graph's size as the page could give it, device values as the data object holds them (the
    // page divides start, length and loop by 256) and a play position as the instrument reports it.
    const int width = take<uint16_t> (data, size) % 4096, height = take<uint16_t> (data, size) % 2048;
    const float start = (float) take<int32_t> (data, size) / 256.0f;
    const float length = (float) take<int32_t> (data, size) / 256.0f;
    const float loop = (float) take<int32_t> (data, size) / 256.0f;
    const float play = (float) (take<int16_t> (data, size) / 32767.0);

    WaveformOverview overview (size / 2);
    if (!overview.empty())
        std::memcpy (overview.data(), data, overview.size() * 2);

    const auto area = StartLoopGraph::waveformArea (width, height);
    const auto path = StartLoopGraph::waveformPath (overview, area);
    if (!path.isEmpty())
    {
        // Within a fraction of a pixel: the float steps across a wide graph land a hair outside.
        const auto b = path.getBounds();
        constexpr float slack = 0.5f;
        check (b.getX() >= area.getX() - slack && b.getRight() <= area.getRight() + slack);
        check (b.getY() >= area.getY() - slack && b.getBottom() <= area.getBottom() + slack);
    }

    const int inner = waveformInnerWidth (width), W = inner > 2 ? inner - 2 : 0;
    const auto g = StartLoopGraphOverlay::geometry (width, height, start, length, loop, play);
    check (g.beforeStart.getWidth() >= 0 && g.beforeStart.getRight() <= 11 + W);
    check (g.afterEnd.isEmpty() || (g.afterEnd.getX() >= 11 && g.afterEnd.getRight() <= 11 + W));
    for (auto x : { g.loopX, g.endX, g.startX, g.playheadX })
        check (!x.has_value() || (*x >= 0 && *x <= inner + 10));
    return 0;
}
