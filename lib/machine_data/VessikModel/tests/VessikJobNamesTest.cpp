// The names the synthesizer's model posts its update jobs under, and their order on opening.
#include "VessikInterfaceRig.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace vessiktest;

/** Keeps the names of the jobs posted to it and runs none. */
class RecordingExecutor : public JobExecutor
{
public:
    RecordingExecutor() : JobExecutor (1) {}
    bool addJob (std::string name, std::function<void (juce::ThreadPoolJob*)>) override
    {
        const std::lock_guard<std::mutex> l (mutex);
        names.push_back (std::move (name));
        // The function is dropped but the job is reported as accepted, so the test sees what is
        // posted without any update running.
        return true;
    }
    std::vector<std::string> take()
    {
        const std::lock_guard<std::mutex> l (mutex);
        // Leaves the list empty, so the next check sees only the names posted after this call.
        return std::exchange (names, {});
    }

private:
    std::mutex mutex;
    std::vector<std::string> names;
};

TEST (VessikJobNames, OpeningPostsTwentyTwoJobsInOrderAndEachRequestItsOwn)
{
    // Declared before the rig, so it is destroyed after the interface that was given its address.
    RecordingExecutor jobs;
    // The factory ignores the executor it is offered and passes the recording one instead.
    InterfaceRig rig (1,
                      [&] (TlAsyncDataWorker* worker, JobExecutor*) { return std::make_unique<Vessik::VessikInterface> (worker, &jobs); });

    rig.vessik->updateAllFromMachineAsync();
    std::vector<std::string> expected { "UpdateKit",      "UpdateKitNameListing", "UpdateActiveKitIndex",
                                        "UpdateSettings", "UpdateGlobals",        "UpdateSoundPool" };
    // Six single jobs plus 16 banks make 22. The banks share one name, so this checks their
    // number, not their order.
    for (int bank = 0; bank < 16; ++bank)
        expected.push_back ("UpdateSoundLibrary");
    EXPECT_EQ (jobs.take(), expected);

    rig.vessik->updateSoundPoolAsync();
    rig.vessik->updateSoundLibraryBankAsync (3);
    rig.vessik->updateKitNameListingAsync();
    rig.vessik->updateProjectFromMachineAsync ({});
    EXPECT_EQ (jobs.take(),
               (std::vector<std::string> { "UpdateSoundPool", "UpdateSoundLibrary", "UpdateKitNameListing", "UpdateProject" }));
}
} // namespace
