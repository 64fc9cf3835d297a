#pragma once

#include "plugin_base/State/PluginState.h"

#include "zandorix/Lz4Frame.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace StateIds
{
inline const juce::Identifier SyncMode { "SyncMode" };
inline const juce::Identifier TotalRecallAutoSyncEnabled { "TotalRecallAutoSyncEnabled" };
inline const juce::Identifier TotalRecallProductId { "TotalRecallProductId" };
inline const juce::Identifier TotalRecallTimestamp { "TotalRecallTimestamp" };
inline const juce::Identifier TotalRecallDataCompressed { "TotalRecallDataCompressed" };
inline const juce::Identifier TotalRecallSessionId { "TotalRecallSessionId" };
inline const juce::Identifier OpenedKeyboard { "OpenedKeyboard" };
/** The "sync automatically on save" flag shares its name with the tree types. */
inline const juce::Identifier SyncOnSave { "PluginSettings" };
// Older forms, converted by the upgrade and then removed.
inline const juce::Identifier SeqSyncEnabled { "SeqSyncEnabled" };
inline const juce::Identifier SeqSyncSppEnabled { "SeqSyncSppEnabled" };
inline const juce::Identifier TotalRecallData { "TotalRecallData" };

/** AudioInputRouting1 ... AudioInputRouting8 for input 0 ... 7. */
juce::Identifier audioInputRouting (int input);
} // namespace StateIds

/** The plug-in state of the synthesizer-style processors: sync mode, host input routing, keyboard
    flag and the Zazoz Uzaver data (the instrument's whole project as it delivered it, kept as text with
    its session identifier and the time it was stored). */
class SynthPluginState : public PluginState
{
public:
    /** The drum machine's legacy images: one size for every version. */
    static constexpr size_t legacyImageSize = 2095787;
    static constexpr int numLegacyVersions = 7;
    static constexpr int numAudioInputs = 8;

    /** Writes a byte-swapped copy of a legacy whole-project image of one version: (source,
        destination). The source holds at least that version's image size, the destination is the
        profile's zero-filled buffer. */
    using LegacyImageConverter = std::function<void (const uint8_t*, uint8_t*)>;
    using LegacyImageConverters = std::array<LegacyImageConverter, numLegacyVersions>;

    /** What a device model's legacy whole-project images look like. The version is the 32-bit
        word at byte 4 (host order). */
    struct LegacyImageProfile
    {
        /** Bytes of the converted image that are compressed and kept, whatever the version. */
        size_t bufferSize = 0;
        /** By version: bytes an image of that version holds. */
        std::vector<size_t> imageSizes;
        /** By version; an empty one leaves images of that version unconverted. */
        std::vector<LegacyImageConverter> converters;
        /** A longer image converts its version's bytes; otherwise only the exact size is converted. */
        bool acceptsLongerImages = false;
    };

    /** The drum machine's profile from its converters, by version (legacyImageSize bytes each). */
    static LegacyImageProfile fixedSizeLegacyProfile (LegacyImageConverters converters);

    /** converters: the device model's converters of legacy images, by version; an image whose version
        has none stays unconverted in the tree. */
    explicit SynthPluginState (LegacyImageConverters converters = {});
    /** profile: the device model's legacy images; an image that does not fit it stays unconverted in
        the tree. */
    explicit SynthPluginState (LegacyImageProfile profile);
    ~SynthPluginState() override;

    void upgradeTree() override;

    /** The decoded Zazoz Uzaver data; true when it holds at least one byte. */
    bool getTotalRecallData (juce::MemoryBlock& block) const;
    /** Stores the data and stamps the time (0 for an empty block). */
    void setTotalRecallData (juce::MemoryBlock block);
    bool hasTotalRecallSession() const;
    void clearTotalRecallSession();

    int getAudioInputRouting (int input) const;
    /** Routes host input `input` (0 to 7) to instrument input `channel`; an instrument input is fed by at
        most one host input, and a negative channel only clears the entry. */
    void setAudioInputRouting (int input, int channel);

private:
    void upgradeSyncSettings (juce::ValueTree& settings);
    void upgradeTotalRecallLegacyImage (juce::ValueTree& settings);

    Lz4FrameCompressor compressor;
    LegacyImageProfile legacyProfile;
};
