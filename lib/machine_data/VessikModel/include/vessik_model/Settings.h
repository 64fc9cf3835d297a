#pragma once

#include "vessik_model/VessikDataObject.h"
#include "vessik_storage/VessikSerializer.h"

#include "zandorix/SafeChangeBroadcaster.h"

namespace Vessik
{

/** The project settings the editor follows: the track edited on the instrument, the mutes of the
    four tracks, the effect and the CV track, and the global slot. */
class Settings : public VessikDataObject, public SafeChangeBroadcaster
{
public:
    explicit Settings (VessikInterface* interface);
    ~Settings() override;

    /** A settings parameter as a controller value {25, 0, {track index or 0, transmit number, value}}. */
    bool transmitToMachine (const juce::Identifier& id, std::int32_t value) override;
    /** The current value, sent as transmitToMachine sends it. */
    bool resendToMachine (const juce::Identifier& id) override;

    /** Takes a decoded settings record; true. */
    bool setFromSettingsStorage (const projectSettings_t& record);

    /** The value a muted track holds: the top of the mute's range (0..256), in which the instrument's
        controller values travel. */
    static constexpr std::int32_t mutedValue = 256;
};

} // namespace Vessik
