#pragma once
// The sampler's sample slots in the shared slot box and sample tables.

#include "brenvik_model/Settings.h"
#include "gui_shared/SampleComboBox.h"

template <>
struct SampleSlotTraits<Brenvik::Settings>
{
    using Record = Brenvik::SampleSlotInfo;
    static uint32_t hash (const Record& r) { return r.fileHash; }
    static uint32_t size (const Record& r) { return r.fileSize; }
};

namespace Brenvik
{
/** The sample page's slot chooser. */
class SampleSlotComboBox : public SampleComboBox<Settings>
{
public:
    explicit SampleSlotComboBox (Settings& settings) : SampleComboBox<Settings> (&settings)
    {
        box.setTooltip ("Click to select sample slot from a list.");
    }
};
} // namespace Brenvik
