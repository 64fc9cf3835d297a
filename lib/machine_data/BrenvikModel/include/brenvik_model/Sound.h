#pragma once

#include "brenvik_model/BrenvikDataObject.h"
#include "brenvik_storage/BrenvikRecords.h"

namespace Brenvik
{

/** The sound of one audio track. */
class Sound : public BrenvikDataObject
{
public:
    explicit Sound (BrenvikOwner* owner = nullptr, int track = 0);
    ~Sound() override;

    void setTrack (int newTrack) { track = newTrack; }
    int getTrack() const { return track; }

    /** Takes every value of a sound record the instrument sent. */
    bool setFromRecord (const SoundRecord& record);

    juce::Identifier getNoneId() const override;

    /** The setup record of the current values, in host order; false when a value cannot be read. */
    bool makeSetupRecord (TlAsyncSoundSetupData& out) const;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    int track;
};

} // namespace Brenvik
