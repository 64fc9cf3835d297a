#pragma once

#include "brenvik_model/Fx.h"
#include "brenvik_model/Sound.h"

#include <array>
#include <memory>
#include <mutex>

namespace Brenvik
{

/** The kit: its name, track levels and pattern mutes, and the eight Sounds and the Fx it owns. */
class Kit : public BrenvikDataObject
{
public:
    explicit Kit (BrenvikOwner* owner = nullptr);
    /** Stops the Fx's thread, then each Sound's, each within 5000 ms. */
    ~Kit() override;

    Sound& getSound (int track) { return *sounds[static_cast<std::size_t> (track)]; }
    Fx& getFx() { return *fx; }

    /** The name, levels, sounds and FX of a kit record (its MIDI tracks and masks are not read). */
    bool setFromRecord (const KitRecord& record);

    /** The track's name, for tracks 0..7 followed by " - " and its Sound's name. */
    juce::String getTrackDisplayName (int track) const;

    bool getDefaultValue (const juce::Identifier& id, int& out) const override;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    std::unique_ptr<Fx> fx;
    std::array<std::unique_ptr<Sound>, numTracks> sounds;
    mutable std::mutex kitMutex;
};

} // namespace Brenvik
