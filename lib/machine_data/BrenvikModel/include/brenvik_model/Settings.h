#pragma once

#include "brenvik_model/BrenvikDataObject.h"
#include "brenvik_storage/BrenvikRecords.h"
#include "korrim_model/SampleCaches.h"

#include "machine_data/SampleSlotTable.h"
#include "zandorix/SafeChangeBroadcaster.h"

#include <optional>
#include <vector>

namespace Brenvik
{

using SampleNameCache = Korrim::SampleNameCache;
using SampleWaveformCache = Korrim::SampleWaveformCache;

/** The project settings the editor uses, the instrument's sample slots and the sample caches. */
class Settings : public BrenvikDataObject, public SafeChangeBroadcaster
{
public:
    explicit Settings (BrenvikOwner* owner = nullptr);
    ~Settings() override;

    /** Takes the edit track, pages, bank, the audio tracks' mutes and solos, turbo speed, grid mode
        and the 128 sample slots of a settings record, then broadcasts one change. */
    bool setFromRecord (const SettingsRecord& record);

    void setSampleSlotInfo (int slot, const SampleSlotInfo& record);
    bool getSampleSlotInfo (int slot, SampleSlotInfo& out) const;

    /** "OFF" and true for slot 0; otherwise the cached name of the slot's sample ("<wait>" and
        false while it is not cached); false for a slot without a record. */
    bool getSampleSlotName (int slot, juce::String& name) const;
    /** The waveform overview of the slot's sample; none when the slot or the overview is missing. */
    std::optional<std::vector<SampleWaveformCache::Point>> findSampleWaveform (int slot) const;

    SampleNameCache sampleNameCache;
    SampleWaveformCache sampleWaveformCache;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    SampleSlotTable sampleSlots { *this };
};

} // namespace Brenvik
