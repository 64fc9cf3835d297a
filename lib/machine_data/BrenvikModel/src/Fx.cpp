/*
 * Keeps the effects values as rows of the parameter table and moves them between record, model and
 * instrument. The constructor registers the rows, setFromRecord spreads an incoming record over
 * them, and resendToMachine reads a stored value and leaves by way of transmitToMachine, which
 * queues it with the owner.
 */
#include "brenvik_model/Fx.h"

#include "brenvik_storage/BrenvikParameterIds.h"

namespace Brenvik
{

namespace
{
constexpr std::uint8_t fxItemType = 8;
constexpr int fxArgument = 16;
constexpr int noneRow = 16;
} // namespace

Fx::Fx (BrenvikOwner* ownerToUse) : BrenvikDataObject (ownerToUse)
{
    // The filter pairs go low-pass first, with the higher row.
    const std::pair<const juce::Identifier*, int> rows[] = {
        { &FX_DelayTime, 54 },
        { &FX_DelayPingPong, 55 },
        { &FX_DelayWidth, 56 },
        { &FX_DelayFeedback, 57 },
        { &FX_DelayLpFilter, 59 },
        { &FX_DelayHpFilter, 58 },
        { &FX_DelayReverbSend, 60 },
        { &FX_DelayVolume, 61 },
        { &FX_ReverbPreDelay, 62 },
        { &FX_ReverbDecayTime, 63 },
        { &FX_ReverbShelvingFrequency, 64 },
        { &FX_ReverbShelvingGain, 65 },
        { &FX_ReverbLpFilter, 67 },
        { &FX_ReverbHpFilter, 66 },
        { &FX_ReverbVolume, 68 },
        { &FX_ReverbPrePost, 69 },
        { &FX_CompressorThreshold, 70 },
        { &FX_CompressorAttack, 71 },
        { &FX_CompressorRelease, 72 },
        { &FX_CompressorMakeupGain, 73 },
        { &FX_CompressorRatio, 74 },
        { &FX_CompressorSidechainSource, 75 },
        { &FX_CompressorSidechainFilter, 76 },
        { &FX_CompressorDryWetMix, 77 },
        { &FX_CompressorLevel, 78 },
    };
    // The row number picks the descriptor and is also stored as the parameter number, so the two
    // uses must stay equal.
    for (const auto& [id, row] : rows)
        addParameter (*id, descriptorRow (row), row, true, std::nullopt, 0);
    addParameter (FX_None, descriptorRow (noneRow), noneRow, false, std::nullopt, 0);
}

Fx::~Fx() { stopThread (5000); }

juce::Identifier Fx::getNoneId() const { return FX_None; }

bool Fx::setFromRecord (const FxRecord& record)
{
    // A slot finds its parameter by modulation destination, not by its position in the list above;
    // slot 9, for example, lands in FX_DelayTime.
    for (int i = 0; i < static_cast<int> (numRecordSlots); ++i)
        setValueFromMachine (findIdByModulationDestination (i), record.params[i], false);
    return true;
}

bool Fx::transmitToMachine (const juce::Identifier& id, int32_t value)
{
    // The object id is checked before the cast, which would turn -1 into 65535.
    int objectId = -1, unusedTrack = 0;
    if (owner == nullptr || !lookUpForSending (id, objectId, unusedTrack) || objectId < 0)
        return false;
    return owner->queueControllerValue (fxItemType, fxArgument, fxArgument, static_cast<std::uint16_t> (objectId), value);
}

bool Fx::resendToMachine (const juce::Identifier& id)
{
    // Only device parameters can be sent again here, as this object builds no setup record for
    // other ids.
    int value = 0;
    if (owner == nullptr || !isDeviceParameter (id) || !getValue (id, value))
        return false;
    return transmitToMachine (id, value);
}

} // namespace Brenvik
