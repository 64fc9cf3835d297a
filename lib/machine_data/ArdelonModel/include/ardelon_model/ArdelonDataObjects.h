#pragma once
// The effects processor's data objects: the current preset (Sound) with its image, the global
// settings, and the list of the 128 stored presets.

#include "ardelon_storage/ArdelonParameterTable.h"
#include "ardelon_storage/ArdelonStorageRecords.h"

#include "machine_data/MachineDataObject.h"
#include "machine_data/SoundPool.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>
#include <optional>

namespace Ardelon
{
class ArdelonInterface;

constexpr int textLimit = 32; // characters of a text set from the editor

/** Base of the effects processor's data objects: parameters registered from their table rows. */
class ArdelonDataObject : public MachineDataObject
{
public:
    ArdelonDataObject() : MachineDataObject (textLimit) {}

    /** Registers the identifier from the row of the logical id (103 or more: row 0). */
    void addTableParameter (const juce::Identifier& id, int logicalId, bool automatable);

protected:
    /** The row registered under an identifier; nullptr when there is none. */
    const Parameter* rowOf (const juce::Identifier& id) const;
    /** Queues a realtime item of the data type for the identifier's object id. */
    bool queueItem (std::uint8_t dataType, const juce::Identifier& id, std::int32_t value);

    ArdelonInterface* owner = nullptr;
};

/** The current preset. */
class Sound : public ArdelonDataObject
{
public:
    explicit Sound (ArdelonInterface* owner);
    ~Sound() override;

    /** Makes a copy of the preset the image and sets every registered value and the name from it. */
    bool applyPreset (const preset_t& preset);
    /** A copy of the image, taken whole under the image's lock; none before the first preset. */
    std::optional<preset_t> getPresetImage() const;

    juce::Identifier getNoneId() const override;

protected:
    void valueChanged (const juce::Identifier& id, int32_t value) override;
    void stringValueChanged (const juce::Identifier& id, const juce::String& text) override;
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    // One preset is applied at a time, so that the values set from it land in its own image; the
    // image itself is written and copied only under its lock.
    std::mutex applyLock;
    mutable std::mutex imageLock;
    std::shared_ptr<preset_t> image;
};

/** The global settings. */
class Settings : public ArdelonDataObject
{
public:
    explicit Settings (ArdelonInterface* owner);
    ~Settings() override;

    bool applySettings (const settings_t& settings);

    /** Whether the instrument has reported Settings_Active (in its settings or as a value change). */
    bool hasReportedActive() const noexcept { return activeReported.load(); }
    void markActiveReported() noexcept { activeReported.store (true); }
    /** Queues the identifier's current value for the instrument again; false without one. */
    bool resend (const juce::Identifier& id) { return resendToMachine (id); }
    /** Values pushed to the instrument on connection: the next settings record may have been read
        before the push arrived, so it keeps these values (and sends them again) instead of its own. */
    void keepPushedUntilNextRecord (std::vector<juce::Identifier> ids);

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    std::atomic<bool> activeReported { false };
    std::mutex pushedLock;
    std::vector<juce::Identifier> pushed;
};

/** The preset actions of the device interface. */
class MachineSoundPoolIfc
{
public:
    virtual ~MachineSoundPoolIfc() = default;
    virtual bool savePresetToSlot (int slot) = 0;
    virtual bool loadPresetFromSlot (int slot) = 0;
    virtual bool reloadCurrentPreset() = 0;
    virtual bool removePreset (int slot) = 0;
    virtual void updatePresetListAsync() = 0;
};

/** The list of stored presets, with the editor's preset actions. */
class SoundPool : public SoundPoolCommon
{
public:
    explicit SoundPool (MachineSoundPoolIfc* owner) : poolInterface (owner) {}

    bool reloadPreset();
    /** Saves the current preset into the slot, then refreshes the list. */
    bool savePreset (int slot);

    MachineSoundPoolIfc* const poolInterface;
};

} // namespace Ardelon
