/*
 * Extends the stored settings with sync mode, total recall data and audio input routing, and
 * converts older layouts of them when a state is loaded. upgradeTree first runs the base upgrade,
 * then rewrites old sync flags and old images, and last adds defaults for whatever is still
 * absent. Images are held in the tree as text made from compressed bytes. The lock can be taken
 * again by the thread that holds it, which lets locked methods call the locking getters and
 * setters.
 */
#include "plugin_base/State/SynthPluginState.h"

#include "plugin_base/State/ZazozUzaverText.h"

#include "zandorix/ZandorixLogger.h"

#include <vector>

// Indices count from 0 while the names count from 1. Out-of-range input is clamped, not refused:
// -1 gives AudioInputRouting1 and 8 gives AudioInputRouting8.
juce::Identifier StateIds::audioInputRouting (int input)
{
    static const juce::Identifier ids[SynthPluginState::numAudioInputs] = {
        "AudioInputRouting1", "AudioInputRouting2", "AudioInputRouting3", "AudioInputRouting4",
        "AudioInputRouting5", "AudioInputRouting6", "AudioInputRouting7", "AudioInputRouting8",
    };
    return ids[juce::jlimit (0, SynthPluginState::numAudioInputs - 1, input)];
}

// Builds a profile in which each version has the same image size and the output buffer has that
// size too.
SynthPluginState::LegacyImageProfile SynthPluginState::fixedSizeLegacyProfile (LegacyImageConverters converters)
{
    LegacyImageProfile profile;
    profile.bufferSize = legacyImageSize;
    profile.imageSizes.assign (numLegacyVersions, legacyImageSize);
    profile.converters.assign (converters.begin(), converters.end());
    return profile;
}

SynthPluginState::SynthPluginState (LegacyImageConverters converters) : SynthPluginState (fixedSizeLegacyProfile (std::move (converters)))
{
}

// The base constructor could only run its own upgrade, so the full one runs here, once
// legacyProfile is set. The base part runs a second time and merely finds its values present.
SynthPluginState::SynthPluginState (LegacyImageProfile profile) : legacyProfile (std::move (profile))
{
    const juce::ScopedLock sl (lock);
    SynthPluginState::upgradeTree();
}

SynthPluginState::~SynthPluginState() = default;

void SynthPluginState::upgradeTree()
{
    PluginState::upgradeTree();
    auto settings = getOrCreateSettings();
    // Both conversions write to the tree without a message. The addDefault calls that follow
    // announce the converted values, which is why they come after.
    upgradeSyncSettings (settings);
    upgradeTotalRecallLegacyImage (settings);

    addDefault (StateIds::SyncMode, 2);
    addDefault (StateIds::TotalRecallAutoSyncEnabled, false);
    addDefault (StateIds::TotalRecallProductId, 0);
    addDefault (StateIds::TotalRecallTimestamp, (juce::int64) 0);
    addDefault (StateIds::TotalRecallDataCompressed, juce::String());
    addDefault (StateIds::TotalRecallSessionId, 0);

    for (int i = 0; i < numAudioInputs; ++i)
        addDefault (StateIds::audioInputRouting (i), -1);

    addDefault (StateIds::OpenedKeyboard, false);
}

void SynthPluginState::upgradeSyncSettings (juce::ValueTree& settings)
{
    // Both old flags are needed. With only one present nothing is converted, and SyncMode falls to
    // its default of 2 unless already set.
    if (!settings.hasProperty (StateIds::SeqSyncEnabled) || !settings.hasProperty (StateIds::SeqSyncSppEnabled))
        return;

    // Sync on with spp gives 3, sync on without it gives 2, and sync off gives 1 whatever spp
    // holds.
    const bool sync = settings[StateIds::SeqSyncEnabled];
    const bool spp = settings[StateIds::SeqSyncSppEnabled];
    // An old state with sync switched off becomes "Clock".
    settings.setProperty (StateIds::SyncMode, !sync ? 1 : (spp ? 3 : 2), nullptr);
    // With the old flags gone, a later upgrade cannot overwrite a SyncMode chosen since.
    settings.removeProperty (StateIds::SeqSyncEnabled, nullptr);
    settings.removeProperty (StateIds::SeqSyncSppEnabled, nullptr);
}

// Decodes the old text, checks version and size, converts, compresses, and then swaps the old
// property for the new one. Each early return after the first leaves TotalRecallData in the tree,
// so the next upgrade tries again.
void SynthPluginState::upgradeTotalRecallLegacyImage (juce::ValueTree& settings)
{
    if (!settings.hasProperty (StateIds::TotalRecallData))
        return;

    const auto text = settings[StateIds::TotalRecallData].toString();

    if (text.isEmpty())
    {
        TL_LOG_ERROR ("Error extracting legacy zazoz uzaver data from state");
        return;
    }

    juce::MemoryBlock source;

    if (!ZazozUzaverText::decode (text, source))
    {
        TL_LOG_ERROR ("Error decoding base64 zazoz uzaver (legacy) data");
        return;
    }

    // A converter reads a whole image of one known version; anything else stays in the tree untouched.
    if (source.getSize() < 8)
    {
        TL_LOG_ERROR ("Legacy zazoz uzaver image has {} bytes, too few for its version; left unconverted", source.getSize());
        return;
    }

    const auto* src = static_cast<const uint8_t*> (source.getData());
    // The old image holds its version in bytes 4 to 7, lowest byte first: 02 00 00 00 is version
    // 2.
    const uint32_t version = (uint32_t) src[4] | ((uint32_t) src[5] << 8) | ((uint32_t) src[6] << 16) | ((uint32_t) src[7] << 24);
    const auto& profile = legacyProfile;

    // The version indexes both tables below, so it must lie within each of them and have a
    // converter set.
    if (version >= profile.converters.size() || version >= profile.imageSizes.size() || !profile.converters[version])
    {
        TL_LOG_ERROR ("Legacy zazoz uzaver image version {} cannot be converted; left unconverted", version);
        return;
    }

    const size_t expectedSize = profile.imageSizes[version];

    // The converter receives bare pointers without lengths, so the sizes are settled here. A short
    // image is refused, a longer one passes only if the profile accepts it, and the buffer must
    // also have room for the version bytes written below.
    if (source.getSize() < expectedSize || (source.getSize() > expectedSize && !profile.acceptsLongerImages) ||
        expectedSize > profile.bufferSize || profile.bufferSize < 8)
    {
        TL_LOG_ERROR ("Legacy zazoz uzaver image has {} bytes instead of {}; left unconverted", source.getSize(), expectedSize);
        return;
    }

    const auto existing = settings[StateIds::TotalRecallDataCompressed].toString();

    // "0." is the text of an empty block, so it does not count as current data and does not stop
    // the conversion.
    if (existing.isNotEmpty() && existing != "0.")
    {
        TL_LOG_ERROR ("State holds both legacy and current zazoz uzaver data; legacy image left unconverted");
        return;
    }

    // Zero-filled, so bytes the converter leaves alone have a fixed value. The version goes in
    // highest byte first, the reverse of the source: version 2 becomes 00 00 00 02.
    std::vector<uint8_t> image (profile.bufferSize, 0);
    image[4] = (uint8_t) (version >> 24);
    image[5] = (uint8_t) (version >> 16);
    image[6] = (uint8_t) (version >> 8);
    image[7] = (uint8_t) version;
    profile.converters[version](src, image.data());

    std::vector<uint8_t> frame;
    const size_t frameSize = lz4CompressFrame (compressor, image.data(), image.data() + image.size(), frame);

    if (frameSize == 0)
    {
        TL_LOG_ERROR ("Error compressing legacy zazoz uzaver image!");
        return;
    }

    TL_LOG_DEBUG ("Legacy zazoz uzaver image compressed from old size {} bytes to new size {} bytes", image.size(), frameSize);

    const juce::ScopedLock sl (lock);
    settings.setProperty (StateIds::TotalRecallDataCompressed, ZazozUzaverText::encode (juce::MemoryBlock (frame.data(), frame.size())),
                          nullptr);
    settings.removeProperty (StateIds::TotalRecallData, nullptr);
}

bool SynthPluginState::getTotalRecallData (juce::MemoryBlock& block) const
{
    // Only the text is fetched under the lock; decoding a large image happens outside it. If
    // decoding fails the block has been emptied, so the size test at the end returns false.
    juce::String text;
    {
        const juce::ScopedLock sl (lock);
        const auto settings = findSettings();

        if (!settings.isValid())
            return false;

        text = settings[StateIds::TotalRecallDataCompressed].toString();
    }

    if (text.isEmpty())
        return false;

    if (!ZazozUzaverText::decode (text, block))
        TL_LOG_ERROR ("Error decoding base64 zazoz uzaver data");

    return block.getSize() > 0;
}

void SynthPluginState::setTotalRecallData (juce::MemoryBlock block)
{
    const juce::ScopedLock sl (lock);
    const auto text = ZazozUzaverText::encode (block);
    getOrCreateSettings().setProperty (StateIds::TotalRecallDataCompressed, text, nullptr);
    // The timestamp is set before the data message goes out, so a listener reacting to that
    // message finds the two matching. An empty block gets timestamp 0.
    setInt64 (StateIds::TotalRecallTimestamp, block.getSize() > 0 ? juce::Time::currentTimeMillis() : 0);
    sendChangeMessage (StateIds::TotalRecallDataCompressed);
}

bool SynthPluginState::hasTotalRecallSession() const
{
    return getInt (StateIds::TotalRecallSessionId, 0) != 0 && getString (StateIds::TotalRecallDataCompressed, {}).isNotEmpty();
}

// Clearing stores "0.", which is not empty text, so it is the zero id that makes
// hasTotalRecallSession return false.
void SynthPluginState::clearTotalRecallSession()
{
    setInt (StateIds::TotalRecallSessionId, 0);
    setTotalRecallData ({});
}

int SynthPluginState::getAudioInputRouting (int input) const
{
    // Checked here because the id lookup would clamp, and input 8 would then read the last input's
    // routing.
    if (input < 0 || input >= numAudioInputs)
        return -1;

    return getInt (StateIds::audioInputRouting (input), -1);
}

void SynthPluginState::setAudioInputRouting (int input, int channel)
{
    if (input < 0 || input >= numAudioInputs)
        return;

    const juce::ScopedLock sl (lock);

    // A channel belongs to one input at a time. If input 0 has channel 3 and input 2 asks for it,
    // input 0 drops to -1 first. Negative channels skip this, so several inputs can be unrouted
    // together.
    if (channel >= 0)
        for (int other = 0; other < numAudioInputs; ++other)
            if (other != input && getAudioInputRouting (other) == channel)
                setInt (StateIds::audioInputRouting (other), -1);

    setInt (StateIds::audioInputRouting (input), channel);
}
