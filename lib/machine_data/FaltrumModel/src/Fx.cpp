#include "faltrum_model/Fx.h"

#include "faltrum_storage/FaltrumParameterIds.h"

namespace Faltrum
{

Fx::Fx (FaltrumInterface* i) : FaltrumDataObject (i)
{
    struct RowId
    {
        int row;
        const juce::Identifier& id;
    };
    const RowId rows[] = {
        { 65, FX_ChorusDepth },        { 66, FX_ChorusSpeed },       { 67, FX_ChorusHighPass },
        { 68, FX_ChorusWidth },        { 69, FX_ChorusDelaySend },   { 70, FX_ChorusReverbSend },
        { 71, FX_ChorusMixVolume },    { 72, FX_DelayTime },         { 73, FX_DelayPingPong },
        { 74, FX_DelayWidth },         { 75, FX_DelayFeedback },     { 77, FX_DelayLpFilter },
        { 76, FX_DelayHpFilter },      { 78, FX_DelayReverbSend },   { 79, FX_DelayVolume },
        { 80, FX_ReverbPreDelay },     { 81, FX_ReverbDecayTime },   { 82, FX_ReverbShelvingFrequency },
        { 83, FX_ReverbShelvingGain }, { 85, FX_ReverbLpFilter },    { 84, FX_ReverbHpFilter },
        { 86, FX_ReverbVolume },       { 87, FX_MasterInputLevel1 }, { 88, FX_MasterInputPan1 },
        { 89, FX_MasterInputLevel2 },  { 90, FX_MasterInputPan2 },   { 91, FX_MasterChorusSend },
        { 92, FX_MasterDelaySend },    { 93, FX_MasterReverbSend },  { 94, FX_MasterOverdrive },
        { 95, FX_MasterLevel },
    };
    for (const auto& r : rows)
        addTableParameter (*this, r.id, r.row, true);
    addTableParameter (*this, FX_None, 15, false);
}

Fx::~Fx() { stopThread (5000); }

juce::Identifier Fx::getNoneId() const { return FX_None; }

bool Fx::transmitToMachine (const juce::Identifier& id, int32_t value) { return queueChange (id, 8, 8, 8, value); }

bool Fx::resendToMachine (const juce::Identifier& id)
{
    int value = 0;
    return !id.isNull() && hasParameterNumber (id) && getValue (id, value) && transmitToMachine (id, value);
}

} // namespace Faltrum
