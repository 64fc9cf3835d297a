// Answers of any length through every decoder of the sampler's reads and every completion, the
// records then applied to data objects made once.

#include "brenvik_model/BrenvikReadRequests.h"
#include "brenvik_model/Kit.h"
#include "brenvik_model/Settings.h"

#include "storage_common/StorageOutput.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace Brenvik;
    // Function statics are initialised in this order on the first run, so the parameter maps are
    // built before kit and settings are constructed. Both objects keep their values from one input
    // to the next.
    static const int maps = buildParameterMaps();
    static Kit kit;
    static Settings settings;
    (void) maps;
    // Takes up the log lines that short answers and failed upgrades print.
    StorageOutputCapture quiet;
    const int length = static_cast<int> (size);

    // A completion calls its lambda only with a record that was read, so setFromRecord can
    // dereference it unchecked.
    completeUpdateSound (decodeSoundContainer (data, length), 0,
                         [] (int t, std::shared_ptr<SoundRecord> r) { kit.getSound (t).setFromRecord (*r); });
    completeUpdateKit (decodeKitContainer (data, length), [] (std::shared_ptr<KitRecord> r) { kit.setFromRecord (*r); });
    completeUpdateFxSetup (decodeFxSetupContainer (data, length), [] (std::shared_ptr<FxRecord> r) { kit.getFx().setFromRecord (*r); });
    completeUpdateSettings (decodeProjectSettings (data, length), [] (std::shared_ptr<SettingsRecord> r) { settings.setFromRecord (*r); });
    // The last three are only decoded and their results dropped.
    decodePatternSettings (data, length);
    ReadRequestTraits<TlAsyncSoundSetupData>::decode (data, length);
    ReadRequestTraits<TlAsyncKitSetupData>::decode (data, length);
    return 0;
}
