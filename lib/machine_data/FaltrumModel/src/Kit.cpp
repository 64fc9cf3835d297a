#include "faltrum_model/Kit.h"

#include "faltrum_storage/FaltrumParameterIds.h"
#include "machine_data/RecordHelpers.h"

namespace Faltrum
{

const juce::String& getTrackName (int track)
{
    static const juce::String names[] = { "TR 1", "TR 2", "TR 3", "TR 4", "Midi A", "Midi B", "Midi C", "Midi D" };
    static const juce::String none;
    return track >= 0 && track < 8 ? names[track] : none;
}

Kit::Kit (FaltrumInterface* i) : FaltrumDataObject (i)
{
    for (auto& s : sounds)
        s = std::make_unique<Sound> (i);
    fx = std::make_unique<Fx> (i);
    for (auto& s : sounds)
        s->startThread (juce::Thread::Priority::high);
    fx->startThread (juce::Thread::Priority::high);

    addStringValue (Kit_Name, "NEW KIT");
    for (std::uint64_t t = 0; t < numTracks; ++t)
        addTableParameter (*this, *allParameterIds()[33 + t], 9, true, (int32_t) t); // Kit_TrackLevel1..4
    addValue (Kit_VoiceAllocationVoiceSteal, 0);
    for (std::uint64_t t = 0; t < numTracks; ++t)
    {
        addValue (getLockedVoicesId (t), 0);
        addValue (getUnisonId (t), 0);
        addValue (getLayerId (t), 0);
    }
    for (std::uint64_t t = 0; t < numTracks; ++t)
        addRangedParameter (getUnisonSpreadId (t), 32, { 0, 127 }, -1, -1, 0, 0);
    addRangedParameter (Kit_VoiceMuteFromMainMask, -1, { -1, 15 }, -1, -1, 0, 0);
    addRangedParameter (Kit_VoiceMuteFromFxMask, -1, { -1, 15 }, -1, -1, 0, 0);
    for (std::uint64_t t = 0; t < numTracks; ++t)
        addTableParameter (*this, getPatternTrackMuteId (t), 8, true, (int32_t) t);
    for (std::uint64_t t = 0; t < numTracks; ++t)
        addValue (getVoiceReuseId (t), 0);

    for (int t = 0; t < numTracks; ++t)
        sounds[(std::size_t) t]->setInterface (i, t);
}

Kit::~Kit()
{
    for (auto& s : sounds)
        s->stopThread (5000);
    fx->stopThread (5000);
    fx.reset();
    for (auto& s : sounds)
        s.reset();
}

bool Kit::getDefaultValue (const juce::Identifier& id, int& out) const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return getDefaultValueUnlocked (id, out);
}

juce::String Kit::getTrackDisplayName (int track) const
{
    juce::String name = getTrackName (track);
    juce::String soundName;
    if (track >= 0 && track < numTracks && sounds[(std::size_t) track]->getStringValue (Sound_Name, soundName))
        name << " - " << soundName;
    return name;
}

bool Kit::setValueFromMachineClamped (const juce::Identifier& id, int32_t value, bool notifyHost)
{
    return takeValueFromMachine (id, value, notifyHost);
}

void Kit::setVoiceConfig (const kitVoiceConfigStorage_t& config)
{
    setValueFromMachineClamped (Kit_VoiceAllocationVoiceSteal, config.voiceSteal, false);
    for (std::uint64_t t = 0; t < numTracks; ++t)
    {
        const auto& v = config.voicePerTrack[t];
        setValueFromMachineClamped (getLayerId (t), v.layer, false);
        setValueFromMachineClamped (getLockedVoicesId (t), v.lockedVoices, false);
        setValueFromMachineClamped (getUnisonId (t), v.unison, false);
        setValueFromMachineClamped (getUnisonSpreadId (t), v.unisonSpread, false);
        setValueFromMachineClamped (getVoiceReuseId (t), v.voice_reuse, false);
    }
}

kitVoiceConfigStorage_t Kit::buildVoiceConfig() const
{
    auto byteOf = [this] (const juce::Identifier& id)
    {
        int value = 0;
        return static_cast<std::int8_t> (getValue (id, value) ? value : 0);
    };
    kitVoiceConfigStorage_t config {};
    config.voiceSteal = byteOf (Kit_VoiceAllocationVoiceSteal);
    for (std::uint64_t t = 0; t < numTracks; ++t)
    {
        auto& v = config.voicePerTrack[t];
        v.lockedVoices = byteOf (getLockedVoicesId (t));
        v.unison = byteOf (getUnisonId (t));
        v.unisonSpread = byteOf (getUnisonSpreadId (t));
        v.layer = byteOf (getLayerId (t));
        v.voice_reuse = byteOf (getVoiceReuseId (t));
    }
    return config;
}

bool Kit::sendVoiceConfig()
{
    auto* w = worker();
    if (w == nullptr)
        return false;
    const auto config = buildVoiceConfig(); // the same in both byte orders
    return sendRecord (w, 16, 16, 0, &config, (int) sizeof config);
}

bool Kit::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    if (id.isNull())
        return false;
    int track = 0;
    if (!getParameterIndex (id, track))
        track = 0;
    bool patternMute = false;
    for (std::uint64_t t = 0; t < numTracks; ++t)
        patternMute = patternMute || id == getPatternTrackMuteId (t);
    return queueChange (id, patternMute ? 42 : 14, 0, track, value);
}

bool Kit::resendToMachine (const juce::Identifier& id)
{
    if (id.isNull())
        return false;
    if (hasParameterNumber (id))
    {
        int value = 0;
        return getValue (id, value) && transmitToMachine (id, value);
    }
    return sendVoiceConfig();
}

} // namespace Faltrum
