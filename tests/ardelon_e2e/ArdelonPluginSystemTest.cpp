// ArdelonPlugin in tools/vst2_host with the engine and the simulated Ardelon in tandemlink-devhost:
// a project's chunk with a stored preset becomes the instrument's current preset when the plug-in
// connects (never read back from it), and the chunk the plug-in gives back carries that preset.
#include "EngineRig.h"
#include "HostRunner.h"

#include "plugin_base/Ardelon/ArdelonPluginState.h"

#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "sim_ardelon/SimArdelonRecords.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <unistd.h>

TEST (ArdelonPluginSystem, AStoredPresetGoesToTheInstrumentAndComesBackInTheChunk)
{
    juce::ScopedJuceInitialiser_GUI juce;
    enginee2e::EngineRig rig ("ardelon", 0x414c500000000000ull | (uint64_t)::getpid());
    ASSERT_TRUE (rig.hostReady());

    // The project's chunk, made by the state class the plug-in keeps.
    const auto wire = SimArdelon::presetRecord (SimArdelon::distinctPreset ("FROM THE PROJECT"), 3);
    const auto host = Ardelon::makePresetStorageContainer (wire.data(), wire.size());
    Ardelon::ArdelonPluginState state;
    state.setPresetData (juce::MemoryBlock (host.get(), sizeof (Ardelon::Preset_storage_container)).toBase64Encoding());
    state.setBool (Ardelon::EffectActive, true);
    // (writeChunk would store first, and a state without an instrument stores an empty preset.)
    juce::MemoryBlock chunk;
    {
        juce::MemoryOutputStream stream (chunk, false);
        state.copyState().writeToStream (stream);
    }
    const auto in = tempPath ("project.chunk"), out = tempPath ("saved.chunk");
    {
        std::ofstream f (in, std::ios::binary);
        f.write (static_cast<const char*> (chunk.getData()), (std::streamsize) chunk.getSize());
    }

    // The host runs its commands one by one: its editor idles until the instrument got the preset and
    // the settings items of the connection.
    // Under the sanitizers the host runs without the leak checker, as every host of a plug-in with an
    // editor does: the plug-in is unloaded before the checker reports, so its allocations cannot be
    // attributed.
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e)
    {
        environment.emplace_back (*e);
        if (environment.back().rfind ("ASAN_OPTIONS=", 0) == 0)
            environment.back() += ":detect_leaks=0";
    }
    InteractiveHost plugin ({ TL_ARDELON_PLUGIN, "-" }, environment);
    ASSERT_TRUE (plugin.running());
    ASSERT_TRUE (plugin.command ("set-chunk " + in.path(), 30000).has_value());
    // Only now the engine starts: had the plug-in opened the instrument before it had the project, it
    // would rightly have read the instrument's preset.
    ASSERT_TRUE (rig.startMaster());
    // The slave offers the instrument once its latency measurement has ended.
    ASSERT_TRUE (enginee2e::waitFor ([&] { return rig.masterLog().find ("Slave process ready") != std::string::npos; }, 60000))
        << rig.masterLog();
    ASSERT_TRUE (plugin.command ("editor-open", 30000).has_value());
    const auto connected = [&] {
        return countTransactions (rig.control ("transactions 1"), 0x10, 3) >= 1 &&
               rig.control ("writes 1").find ("7 0 ") != std::string::npos;
    };
    EXPECT_TRUE (enginee2e::waitFor (
        [&]
        {
            plugin.command ("editor-idle 50", 10000);
            return connected();
        },
        60000))
        << rig.control ("transactions 1") << rig.masterLog();
    ASSERT_TRUE (plugin.command ("get-chunk " + out.path(), 30000).has_value());
    ASSERT_TRUE (plugin.command ("editor-close", 30000).has_value());

    // The project's preset is the instrument's current one, and it was never read from there.
    const auto listing = rig.control ("transactions 1");
    EXPECT_EQ (countTransactions (listing, 0x20, 3), 0) << listing;
    const auto record = rig.control ("record 1 3");
    std::string name;
    for (size_t at = 2 * 16; at + 2 <= record.size() && at < 2 * 48; at += 2)
    {
        const char c = (char) std::stoi (record.substr (at, 2), nullptr, 16);
        if (c == 0)
            break;
        name += c;
    }
    EXPECT_EQ (name, "FROM THE PROJECT") << record;

    std::ifstream f (out, std::ios::binary);
    const std::vector<char> bytes ((std::istreambuf_iterator<char> (f)), std::istreambuf_iterator<char>());
    const auto tree = juce::ValueTree::readFromData (bytes.data(), bytes.size()).getChildWithName (StateIds::PluginSettings);
    ASSERT_TRUE (tree.isValid());
    const auto text = tree[Ardelon::PresetData].toString();
    EXPECT_TRUE (text.startsWith ("142.")) << text;
    juce::MemoryBlock decoded;
    ASSERT_TRUE (decoded.fromBase64Encoding (text));
    Ardelon::Preset_storage_container c {};
    std::memcpy (&c, decoded.getData(), std::min (decoded.getSize(), sizeof c));
    EXPECT_EQ (std::string (c.name, strnlen (c.name, sizeof c.name)), "FROM THE PROJECT");
    EXPECT_TRUE ((bool) tree[Ardelon::EffectActive]);
}
