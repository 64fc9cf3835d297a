#pragma once
// The drum machine's sample slots in the shared slot box and sample tables.

#include "gui_shared/SampleComboBox.h"
#include "korrim_model/Settings.h"

template <>
struct SampleSlotTraits<Korrim::Settings>
{
    using Record = Korrim::sampleFileRecord_t;
    static uint32_t hash (const Record& r) { return r.words[1]; }
    static uint32_t size (const Record& r) { return r.words[2]; }
};
