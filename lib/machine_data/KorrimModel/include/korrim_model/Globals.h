#pragma once

#include "korrim_model/KorrimDataObject.h"
#include "korrim_storage/KorrimStorageRecords.h"

namespace Korrim
{
/** The instrument-wide click and MIDI configuration. Never sends anything. */
class Globals : public KorrimDataObject
{
public:
    Globals();
    ~Globals() override;

    bool setFromGlobalsStorage (const projectGlobals_t& record);

protected:
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return false; }
    bool resendToMachine (const juce::Identifier&) override { return false; }
};
} // namespace Korrim
