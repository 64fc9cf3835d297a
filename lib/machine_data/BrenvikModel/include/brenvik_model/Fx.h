#pragma once

#include "brenvik_model/BrenvikDataObject.h"
#include "brenvik_storage/BrenvikRecords.h"

namespace Brenvik
{

/** Delay, reverb and the master compressor. */
class Fx : public BrenvikDataObject
{
public:
    explicit Fx (BrenvikOwner* owner = nullptr);
    ~Fx() override;

    /** Slot i goes to the parameter of device number i, or to FX_None when none has it. */
    bool setFromRecord (const FxRecord& record);

    juce::Identifier getNoneId() const override;

protected:
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override;
    /** Device parameters send their value again; any other identifier sends nothing. */
    bool resendToMachine (const juce::Identifier& id) override;
};

} // namespace Brenvik
