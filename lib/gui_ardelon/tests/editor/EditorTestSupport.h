#pragma once
// The editor's window, main content and preset strip on the simulated Ardelon: a rig with stored slot
// names and a current slot, settling helpers, and what the instrument received.

#include "ToneTestSupport.h"

#include "ardelon_model/ArdelonInterface.h"
#include "sim_ardelon/SimArdelonRecords.h"

#include <array>
#include <memory>
#include <string>

namespace editortest
{
struct RigSetup
{
    bool standalone = false;
    /** Names stored into slots (empty: the slot stays free). */
    std::array<std::string, SimArdelon::numSlots> slotNames {};
    std::string currentName = "LEAD DRIVE";
    int currentSlot = 0;
    /** A random preset and settings from this seed in place of the names above (0: none). */
    std::uint32_t seed = 0;
    std::function<void (Ardelon::ArdelonPluginState&)> prepareState;
};

inline std::unique_ptr<tltest::ArdelonEditorRig> makeRig (const RigSetup& setup = {})
{
    tltest::ArdelonEditorRigOptions options;
    options.wrapper = setup.standalone ? juce::AudioProcessor::wrapperType_Standalone : juce::AudioProcessor::wrapperType_VST;
    options.prepareDevice = [setup] (SimArdelon::ArdelonDevice& d)
    {
        if (setup.seed != 0)
        {
            d.setCurrentPreset (SimArdelon::randomPreset (setup.seed), 3);
            auto s = SimArdelon::randomSettings (setup.seed);
            s.presetSlot = (std::int8_t) (setup.seed % 128);
            d.setSettings (s);
            for (int i = 0; i < (int) SimArdelon::numSlots; i += 7)
                d.storeSlot (i, SimArdelon::randomPreset (setup.seed + (std::uint32_t) i));
            return;
        }
        for (int i = 0; i < (int) SimArdelon::numSlots; ++i)
            if (!setup.slotNames[(size_t) i].empty())
            {
                auto p = SimArdelon::distinctPreset (setup.slotNames[(size_t) i]);
                d.storeSlot (i, p);
            }
        auto current = d.currentPreset();
        current.name = setup.currentName;
        d.setCurrentPreset (current, 3);
        auto globals = d.settings();
        globals.presetSlot = (std::int8_t) setup.currentSlot;
        d.setSettings (globals);
    };
    options.prepareState = setup.prepareState;
    auto rig = std::make_unique<tltest::ArdelonEditorRig> (options);
    rig->preferences->showWelcome = false;
    EXPECT_TRUE (rig->waitUntilRead());
    return rig;
}

inline void settle (tltest::ArdelonEditorRig& rig)
{
    EXPECT_TRUE (tltest::deliverPostedMessages());
    rig.tick (2);
    EXPECT_TRUE (tltest::deliverPostedMessages());
}

/** Waits for a storage command (0x42 to 0x44) with this code and argument at or after `from`. */
inline bool waitForCommand (tltest::ArdelonEditorRig& rig, std::size_t from, std::uint8_t command, std::uint16_t argument,
                            int timeoutMs = 5000)
{
    return tltest::waitUntil (
        [&]
        {
            const auto all = rig.device.storageCommands();
            for (std::size_t i = from; i < all.size(); ++i)
                if (all[i].command == command && all[i].dataType == SimArdelon::presetType && all[i].argument == argument)
                    return true;
            return false;
        },
        timeoutMs);
}

inline std::size_t numCommands (tltest::ArdelonEditorRig& rig)
{
    EXPECT_TRUE (rig.waitUntilIdle());
    return rig.device.storageCommands().size();
}
} // namespace editortest
