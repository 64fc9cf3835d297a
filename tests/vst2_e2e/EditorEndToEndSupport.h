#pragma once
// An editor in vst2_host against the fake engine: a simulated instrument bridged to the fake slave,
// the window's picture held against an in-process render, the host without the leak checker and the
// preferences of a machine in use.

#include "HostRunner.h"
#include "gui_harness/RenderHarness.h"
#include "support/FakeSlave.h"
#include "zandorix/GlobalPreferences.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace editore2e
{
/** A simulated data-port instrument behind the fake slave: what the editor sends reaches it, what it
    sends reaches the editor. */
template <typename Device>
class BridgedInstrument
{
public:
    explicit BridgedInstrument (tltest::FakeSlave& s, const std::function<void (Device&)>& prepare = {}) : slave (s)
    {
        if (prepare)
            prepare (device);
        device.setSender ([this] (const std::vector<uint8_t>& block) { slave.deliverToEditor (block); });
        bridge = std::thread (
            [this]
            {
                size_t seen = 0;
                while (!stop)
                {
                    const auto frames = slave.framesFromEditor();
                    for (; seen < frames.size(); ++seen)
                        device.receive (frames[seen].data(), frames[seen].size());
                    std::this_thread::sleep_for (std::chrono::microseconds (200));
                }
            });
    }
    ~BridgedInstrument()
    {
        stop = true;
        bridge.join();
    }
    BridgedInstrument (const BridgedInstrument&) = delete;
    BridgedInstrument& operator= (const BridgedInstrument&) = delete;

    /** The realtime parameter items received: data type, index, parameter and value. */
    struct Write
    {
        int dataType, index, parameter, value;
    };
    std::vector<Write> writes()
    {
        std::vector<Write> out;
        for (const auto& t : device.port().receivedWithCommand (0x10))
        {
            if (t.payload.size() < 6)
                continue;
            auto be16 = [&] (std::size_t at) { return (t.payload[at] << 8) | t.payload[at + 1]; };
            out.push_back ({ t.dataType, be16 (0), be16 (2), (std::int16_t) be16 (4) });
        }
        return out;
    }

    Device device;

private:
    tltest::FakeSlave& slave;
    std::atomic<bool> stop { false };
    std::thread bridge;
};

/** Tolerantly equal to an in-process render: a small per-pixel tolerance and a count of differing pixels
    (by default at most 1 %). */
inline void expectLooksLike (const juce::Image& image, const juce::File& goldenDir, const juce::File& outputDir, const juce::String& golden,
                             float maxDifferingFraction = 0.01f)
{
    outputDir.createDirectory();
    const auto result = RenderHarness::compareWithGolden (image, goldenDir.getChildFile (golden + ".png"),
                                                          outputDir.getChildFile (golden + "-window-diff.png"), 24, maxDifferingFraction);
    EXPECT_TRUE (result.matches) << result.message;
}

using ::HostWithoutLeakChecker;

/** The welcome screen and the power plan notice already seen, as on a machine in use: the window then
    shows the editor as the in-process renders do. */
inline void quietPreferences()
{
    juce::ScopedJuceInitialiser_GUI juce;
    GlobalPreferences preferences (true);
    preferences.setShowWelcomeScreen (false);
    preferences.setWindowsPowerPlanNotificationDismissed (true);
}
} // namespace editore2e
