/*
 * Declares the effects data object that Kit owns; it overrides only the none identifier and the
 * two hooks that pass values on to the instrument.
 */
#pragma once

#include "faltrum_model/FaltrumDataObject.h"
#include "faltrum_storage/FaltrumDecodedRecords.h"

namespace Faltrum
{

/** The chorus, delay, reverb and master section. */
class Fx : public FaltrumDataObject
{
public:
    explicit Fx (FaltrumInterface* interface);
    ~Fx() override;

    juce::Identifier getNoneId() const override;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    bool resendToMachine (const juce::Identifier& id) override;
};

} // namespace Faltrum
