#pragma once

#include "korrim_model/KorrimDataObject.h"
#include "korrim_storage/KorrimStorageRecords.h"

#include <atomic>
#include <mutex>

namespace Korrim
{
/** The sound of one drum track. */
class Sound : public KorrimDataObject
{
public:
    Sound();
    ~Sound() override;

    juce::Identifier getNoneId() const override;

    /** Set by the kit after construction. */
    void setInterface (KorrimInterface* newInterface, int newTrack);
    int getTrack() const { return track.load(); }
    /** The device interface the sound is linked to; null while unlinked. */
    KorrimInterface* getInterface() const { return interface.load(); }

    /** Fills the sound from a decoded sound record. */
    bool setFromSoundStorage (const soundParams_t& record);

    /** Takes the tags and sample reference the instrument reports. These keys have no range, so
        they are stored as plain values; the instrument's values are remembered so that taking
        them never sends them back. */
    void setReportedTags (uint32_t tags);
    void setReportedSampleFile (uint32_t fileHash, uint32_t fileSize);

    /** The sound setup record as it would be sent now (host order); false when a value is missing. */
    bool buildSoundSetup (TlAsyncSoundSetupData& out) const;

    /** Depth byte of a depth value (32768 is no modulation); the top value 65536 gives 127. */
    static int8_t depthByte (int32_t depth);
    /** Destination byte of a destination value (slot x 256): the storage word of the slot, 0 outside 0 to 41. */
    static uint8_t destinationByte (int32_t destination);

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    bool sendSoundSetup();
    void takeReported (const juce::Identifier& id, int32_t value);

    std::atomic<KorrimInterface*> interface {
        nullptr
    };
    std::atomic<int> track { 0 };

    mutable std::mutex reportedMutex;
    int32_t reportedTags = 0;
    int32_t reportedFileHash = 0;
    int32_t reportedFileSize = 0;
};

/** The effect track (track 12). */
class Fx : public KorrimDataObject
{
public:
    explicit Fx (KorrimInterface* interface);
    ~Fx() override;

    juce::Identifier getNoneId() const override;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;

private:
    KorrimInterface* const interface;
};
} // namespace Korrim
