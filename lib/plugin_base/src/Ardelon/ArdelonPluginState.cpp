#include "plugin_base/Ardelon/ArdelonPluginState.h"

#include "ardelon_model/ArdelonDataTypes.h"
#include "ardelon_model/ArdelonInterface.h"
#include "ardelon_storage/ArdelonByteOrder.h"
#include "ardelon_storage/ArdelonParameterIds.h"
#include "ardelon_storage/ArdelonSerializer.h"

#include "machine_data/AsyncIoProcessor.h"
#include "machine_data/TlAsyncDataHeader.h"
#include "zandorix/ZandorixLogger.h"

#include <cmath>
#include <cstring>

namespace Ardelon
{
namespace
{
/** The framework's decoder sizes its block from the count before the dot: a count that is not a
    plain number of reasonable size is refused before it gets there. */
bool decodePresetText (const juce::String& text, juce::MemoryBlock& out)
{
    constexpr int maxDecodedBytes = 1 << 20;
    const int dot = text.indexOfChar ('.');
    if (dot < 1 || dot > 7 || !text.substring (0, dot).containsOnly ("0123456789"))
        return false;
    if (text.substring (0, dot).getLargeIntValue() > maxDecodedBytes)
        return false;
    return out.fromBase64Encoding (text);
}
} // namespace

ArdelonPluginState::ArdelonPluginState() = default;

ArdelonPluginState::~ArdelonPluginState() = default;

void ArdelonPluginState::upgradeTree()
{
    PluginState::upgradeTree();
    auto child = getOrCreateSettings();
    const auto add = [&child] (const juce::Identifier& id, const juce::var& value)
    {
        if (!child.hasProperty (id))
            child.setProperty (id, value, nullptr);
    };
    add (EffectActive, false);
    add (InputTrimGain_dB, 0.0);
    add (ChannelProcessingMode, 0);
    add (WaveformPanelVisibleChannels, 0);
    add (WaveformPanelSpeed, 1);
    add (WaveformPanelEnvelopeVisible, true);
    add (WaveformPanelFollowerVisible, false);
    add (WaveformPanelLfoVisible, false);
    add (WaveformPanelTriggerVisible, false);
    add (PresetData, juce::String());
    // The processor recomputes its trim and takes the processing mode after every load, also when
    // the value stayed the same.
    sendChangeMessage (InputTrimGain_dB);
    sendChangeMessage (ChannelProcessingMode);
    sendChangeMessage (PresetData);
}

double ArdelonPluginState::getInputTrimGainDb() const
{
    bool found = false;
    const auto v = getProperty (InputTrimGain_dB, found);
    const double dB = found && !v.isVoid() ? static_cast<double> (v) : 0.0;
    // A damaged project may hold anything: the knob's range, and the default for what is no number.
    if (!std::isfinite (dB))
        return 0.0;
    return juce::jlimit (minInputTrimDb, maxInputTrimDb, dB);
}

void ArdelonPluginState::setInputTrimGainDb (double dB) { setProperty (InputTrimGain_dB, dB); }

juce::String ArdelonPluginState::getPresetData() const { return getString (PresetData, {}); }

void ArdelonPluginState::setPresetData (const juce::String& text) { setString (PresetData, text); }

void ArdelonPluginState::storeMachineState()
{
    const juce::ScopedLock sl (lock);
    auto* ardelon = getDeviceInterface();
    if (ardelon == nullptr)
    {
        setPresetData ({});
        setBool (EffectActive, false);
        return;
    }

    // The stored value stays until the instrument has told its own: storing false before that would
    // bypass the effect on the next load.
    auto& settings = ardelon->getSettings();
    if (settings.hasReportedActive())
    {
        int active = 0;
        setBool (EffectActive, settings.getValue (Settings_Active, active) && active != 0);
    }

    if (const auto image = ardelon->getSound().getPresetImage())
    {
        Preset_storage_container container {};
        Serializer::writePreset (*image, container);
        juce::MemoryBlock block (&container, sizeof container);
        setPresetData (block.toBase64Encoding());
    }
}

void ArdelonPluginState::restoreMachineState() { getTotalRecallData(); }

bool ArdelonPluginState::getTotalRecallData()
{
    const juce::ScopedLock sl (lock);
    auto* ardelon = getDeviceInterface();
    if (ardelon == nullptr)
        return false;
    const auto text = getPresetData();
    if (text.isEmpty())
        return false;
    juce::MemoryBlock decoded;
    if (!decodePresetText (text, decoded))
    {
        TL_LOG_ERROR ("ArdelonPluginState: Error decoding base64 zazoz uzaver data");
        return false;
    }
    if (decoded.getSize() == 0)
        return false;

    auto& settings = ardelon->getSettings();
    settings.resend (Setting_FxActiveOnChannels);
    settings.setValueFromGui2 (Settings_Active, getBool (EffectActive, false) ? 1 : 0);
    settings.resend (Settings_Active);
    settings.keepPushedUntilNextRecord ({ Setting_FxActiveOnChannels, Settings_Active });

    Preset_storage_container container {};
    std::memcpy (&container, decoded.getData(), std::min (decoded.getSize(), sizeof container));
    if (Serializer::test (container) != 0)
        return false;
    preset_t preset {};
    if (Serializer::readPreset (preset, container) != 0)
        return false;
    ardelon->getSound().applyPreset (preset);

    Preset_storage_container wire {};
    byteSwapPresetStorageContainer (&container, &wire, true);
    if (auto* worker = ardelon->getWorker())
    {
        auto& io = worker->getIoProcessor();
        io.getChannel1().getTransmitter().doTransactionOfBytes (io.nextSeqNr(), TlAsync::cmdWrite, TlAsync::dtArdelonPreset, 0,
                                                                reinterpret_cast<const uint8_t*> (&wire), (int) sizeof wire);
    }
    return true;
}
} // namespace Ardelon
