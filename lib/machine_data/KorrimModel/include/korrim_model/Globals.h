#pragma once

#include "korrim_model/KorrimDataObject.h"
#include "korrim_storage/KorrimStorageRecords.h"

namespace Korrim
{
/** The instrument-wide click, MIDI and voice routing configuration, as the instrument reports it.
    The instrument takes no writes of it from the editor, so it never sends anything: pages show it
    and leave their controls disabled. */
class Globals : public KorrimDataObject
{
public:
    static constexpr bool acceptsEdits = false;

    Globals();
    ~Globals() override;

    bool setFromGlobalsStorage (const projectGlobals_t& record);

protected:
    bool transmitToMachine (const juce::Identifier&, int32_t) override { return false; }
    bool resendToMachine (const juce::Identifier&) override { return false; }
};
} // namespace Korrim
