#pragma once

#include "vessik_model/VessikDataObject.h"
#include "vessik_storage/VessikSerializer.h"

#include <array>

namespace Vessik
{

/** The instrument's global settings (CV output setup, click, MIDI, master tune, multi map), read
    from the instrument and kept for display; nothing is written back. */
class Globals : public VessikDataObject
{
public:
    using MultiMap = std::array<multiMapEntry_t, numMultiMapEntries>;

    explicit Globals (VessikInterface* interface = nullptr);
    ~Globals() override;

    /** Takes every value of a validated global settings record and its multi map; true. */
    bool setFromGlobalsStorage (const projectGlobals_t& record);
    /** One value from the record: through setValueFromMachine when the identifier has a range;
        otherwise stored as a plain value (watchers see it on their next poll) and false. */
    bool setValueFromStorage (const juce::Identifier& id, std::int32_t value);

    /** A copy of the multi map of the last record (zero-filled before the first); `Globals_MultiMap`
        counts the updates. */
    MultiMap getMultiMapEntries() const;

    /** The globals are never sent. */
    bool transmitToMachine (const juce::Identifier& id, std::int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    // Written and copied under the object's mutex, so a reader never sees half a map.
    MultiMap multiMapEntries {};
};

} // namespace Vessik
