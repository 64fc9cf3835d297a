#pragma once

#include "korrim_model/KorrimDataObject.h"
#include "korrim_storage/KorrimStorageRecords.h"
#include "korrim_model/SampleCaches.h"

#include "machine_data/SampleSlotTable.h"

#include "zandorix/SafeChangeBroadcaster.h"

#include <mutex>
#include <unordered_map>

namespace Korrim
{
/** The project settings the editor uses, the instrument's sample slots and the sample caches. */
class Settings : public KorrimDataObject, public SafeChangeBroadcaster
{
public:
    explicit Settings (KorrimInterface* interface);
    ~Settings() override;

    bool setFromSettingsStorage (const projectSettings_t& record);

    void setSampleSlotInfo (int slot, const sampleFileRecord_t& record);
    /** The slot's file hash and size (words 0 and 3 read as 0); false for a slot never reported. */
    bool getSampleSlotInfo (int slot, sampleFileRecord_t& out) const;

    SampleNameCache sampleNameCache;
    SampleWaveformCache sampleWaveformCache;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    bool queueChange (const juce::Identifier& id, int32_t value);

    KorrimInterface* const interface;
    SampleSlotTable sampleSlots { *this };
};
} // namespace Korrim
