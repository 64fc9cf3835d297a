#pragma once

#include "faltrum_model/FaltrumDataObject.h"
#include "faltrum_storage/FaltrumDecodedRecords.h"
#include "zandorix/SafeChangeBroadcaster.h"

namespace Faltrum
{

/** `Settings_ActiveEditTrack` holds a track in its stored form, the track number times this step
    (0..1792 for tracks 0..7), as the instrument sends and reads it. */
constexpr int trackSettingStep = 256;

/** The track an active track value names; -1 for a negative value. */
constexpr int trackOfSetting (int value) noexcept { return value < 0 ? -1 : value / trackSettingStep; }

/** The project settings the editor follows: active track and pages, mutes and solos of the eight
    tracks. */
class Settings : public FaltrumDataObject, public SafeChangeBroadcaster
{
public:
    explicit Settings (FaltrumInterface* interface);
    ~Settings() override;

    /** Applies a decoded settings record from the instrument, then broadcasts one change. */
    void setFromSettingsStorage (const projectSettings_t& record);

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;
};

} // namespace Faltrum
