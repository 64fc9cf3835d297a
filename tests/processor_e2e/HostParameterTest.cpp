/*
 * Tests the parameters through which a host and an instrument's data object exchange values. A
 * small data object with five identifiers takes the instrument's place. One test builds parameters
 * directly and checks identity, names and scaling between raw and 0 to 1 values. Two send changes
 * from another thread, which reach the parameter as posted messages, so the test has to deliver
 * these before it looks. The last lets a processor create the parameters by group and checks that
 * they are bound to the object.
 */
#include "ProcessorRig.h"

#include "plugin_base/PluginParameter.h"

#include <mutex>
#include <thread>

namespace tltest
{
namespace
{
/** A data object whose instrument side records what it was sent. */
class RecordingObject : public MachineDataObject
{
public:
    RecordingObject()
    {
        // Identifiers with no track index of their own: "Level" (transmit 7) and "Tune" (transmit 9) in
        // group 0, "Decay" in group 1, "Flat" with an empty range.
        addParameter (level, row ("Level", 0, 127, 64, 7), 101, true, std::nullopt, 0);
        addParameter (tune, row ("Tune", 0, 127, 0, 9), 102, true, std::nullopt, 0);
        addParameter (decay, row ("Decay", 0, 127, 10, 11), 103, true, std::nullopt, 1);
        // Minimum equals maximum, so scaling to 0 to 1 would divide by zero unless this range is
        // handled apart.
        addParameter (flat, row ("Flat", 5, 5, 5, 12), 104, true, std::nullopt, 0);
        addParameter (tracked, row ("Pan", 0, 127, 0, 13), 105, true, 6, 2);
    }

    static DescriptorRow row (const char* name, int minimum, int maximum, int value, int transmit)
    {
        DescriptorRow r;
        r.minimum = minimum;
        r.maximum = maximum;
        r.defaultValue = value;
        r.transmitNumber = transmit;
        r.name = name;
        return r;
    }

    // Takes the place of sending: the pair is stored under the lock, as values may be set from
    // more than one thread, and true reports success.
    bool transmitToMachine (const juce::Identifier& id, int32_t value) override
    {
        std::lock_guard<std::mutex> l (lock);
        sent.emplace_back (id, value);
        return true;
    }

    const juce::Identifier level { "Level" }, tune { "Tune" }, decay { "Decay" }, flat { "Flat" }, tracked { "Pan" };
    std::mutex lock;
    std::vector<std::pair<juce::Identifier, int>> sent;
};

/** Counts gesture begins and ends, and value changes. */
struct GestureRecorder : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float v) override { values.push_back (v); }
    void parameterGestureChanged (int, bool starting) override { (starting ? begins : ends)++; }
    std::vector<float> values;
    int begins = 0, ends = 0;
};
} // namespace

TEST (HostParameters, IdentityNamesAndValues)
{
    RecordingObject object;
    struct Case
    {
        int kind;
        int track;
        juce::String prefix;
        const char* expectedId;
        const char* expectedName;
    };
    for (const auto& c : { Case { PluginParameter::sound, 4, "T5 ", "101@4", "T5 Level" },
                           Case { PluginParameter::effects, 12, "FX ", "101@12", "FX Level" },
                           Case { PluginParameter::kitOrSettings, 0, "", "101@0", "Level" } })
    {
        // No transmit number is passed, so the ID falls back to the parameter number: 101 on track
        // 4 gives "101@4".
        MachineParameter p (&object, object.level, 101, c.track, c.kind, c.prefix);
        EXPECT_EQ (p.getParameterID(), c.expectedId);
        EXPECT_EQ (p.getName (4), c.expectedName) << "the whole name whatever the maximum";
        EXPECT_EQ (p.getKind(), c.kind);
        EXPECT_EQ (p.getTrackIndex(), c.track);
    }
    // The transmit number names the parameter when known; an identifier's own track wins.
    EXPECT_EQ (MachineParameter (&object, object.level, 101, 4, 2, "T5 ", 7).getParameterID(), "7@4");
    // Track 0 is passed, but "Pan" was added with track 6, hence "13@6".
    EXPECT_EQ (MachineParameter (&object, object.tracked, 105, 0, 2, "T1 ", 13).getParameterID(), "13@6");

    MachineParameter level (&object, object.level, 101, 0, 1, "");
    EXPECT_NEAR (level.getValue(), 64.0f / 127.0f, 1e-6f);
    EXPECT_NEAR (level.getDefaultValue(), 64.0f / 127.0f, 1e-6f);
    EXPECT_EQ (level.getRawValue(), 64);
    // Full scale on a range of 0 to 127 is raw 127.
    level.setValue (1.0f);
    EXPECT_EQ (level.getRawValue(), 127);
    EXPECT_FLOAT_EQ (level.getValue(), 1.0f);

    MachineParameter flat (&object, object.flat, 104, 0, 1, "");
    EXPECT_EQ (flat.getValue(), 0.0f);

    // Without a data object, reads give zero or an empty name and writes are ignored.
    MachineParameter unbound (nullptr, {}, 0, 0, 1, "");
    EXPECT_EQ (unbound.getValue(), 0.0f);
    EXPECT_EQ (unbound.getRawValue(), 0);
    EXPECT_EQ (unbound.getName (100), "");
    unbound.setValue (0.5f); // nothing to do, nothing to crash

    // Text is not parsed: "99" gives 0 and not 99/127.
    EXPECT_EQ (level.getValueForText ("99"), 0.0f);
    EXPECT_EQ (level.getLabel(), "");
    EXPECT_TRUE (level.isAutomatable());
}

TEST (HostParameters, InstrumentChangesFromOtherThreadsFormOneGestureEndingAfterTheLast)
{
    RecordingObject object;
    MachineParameter p (&object, object.level, 101, 0, 1, "");
    // Without this binding the object would not know which parameter to tell about a change of
    // "Level".
    object.bindHostParameter (object.level, &p);
    GestureRecorder recorder;
    p.addListener (&recorder);

    for (int i = 0; i < 5; ++i)
    {
        // The join makes sure the change is posted before the messages are delivered. The first
        // change, 20, opens the gesture, and those up to 24 have to fall into it, so the loop must
        // run faster than the gesture times out.
        std::thread ([&] { object.setValueFromMachine (object.level, 20 + i, true); }).join();
        EXPECT_TRUE (deliverPostedMessages());
        EXPECT_EQ (recorder.begins, 1);
        EXPECT_EQ (recorder.ends, 0) << "change " << i;
    }
    // Nothing ends the gesture explicitly; it closes by itself some time after the last change.
    EXPECT_TRUE (waitUntil ([&] { return recorder.ends == 1; }, 1000));
    EXPECT_EQ (recorder.begins, 1);
    ASSERT_EQ (recorder.values.size(), 5u);
    EXPECT_NEAR (recorder.values.back(), 24.0f / 127.0f, 1e-6f);
    EXPECT_EQ (p.getRawValue(), 24);
    // The recorder is declared after the parameter and so destroyed first; it must not stay
    // registered.
    p.removeListener (&recorder);
}

TEST (HostParameters, ChangePostedForAParameterThatIsGoneDoesNothing)
{
    RecordingObject object;
    auto p = std::make_unique<MachineParameter> (&object, object.level, 101, 0, 1, "");
    // The change is queued but not yet delivered when the parameter is destroyed. Delivery must
    // then neither touch the dead parameter nor write to the object: 0.25 would move the raw value
    // from 64 to about 32.
    std::thread ([&] { p->setValueFromMachine (0.25f); }).join();
    p.reset();
    EXPECT_TRUE (deliverPostedMessages());
    int value = -1;
    object.getValue (object.level, value);
    EXPECT_EQ (value, 64);
}

TEST (HostParameters, FactoriesBindEveryAutomatableIdentifierOfAGroupInOrder)
{
    ProcessorRig rig;
    RecordingObject object;
    auto& p = *rig.processor;
    // Arguments are the object, the track and the group. Group 0 yields Level, Tune and Flat in
    // the order they were added, and group 1 yields Decay, four in all. Track index 3 is shown to
    // the user as "T4".
    EXPECT_TRUE (p.addSoundParameters (object, 3, 0));
    EXPECT_TRUE (p.addFxParameters (object, 12, 1));
    EXPECT_FALSE (p.addKitParameters (object, 0, 7)) << "no automatable identifiers in group 7";

    const auto& params = p.getParameters();
    ASSERT_EQ (params.size(), 4);
    auto* first = dynamic_cast<MachineSoundParameter*> (params[0]);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName (100), "T4 Level");
    EXPECT_EQ (first->getParameterID(), "7@3") << "named by the object's transmit number";
    EXPECT_EQ (first->getParameterNumber(), 101);
    EXPECT_EQ (params[1]->getName (100), "T4 Tune");
    EXPECT_EQ (params[2]->getName (100), "T4 Flat");
    ASSERT_NE (dynamic_cast<MachineFxParameter*> (params[3]), nullptr);
    EXPECT_EQ (params[3]->getName (100), "FX Decay");

    // The binding routes the instrument's changes to the host.
    GestureRecorder recorder;
    params[0]->addListener (&recorder);
    // Called on the message thread, the change reaches the listener at once, with no delivery of
    // posted messages in between.
    object.setValueFromMachine (object.level, 100, true);
    EXPECT_EQ (recorder.begins, 1);
    ASSERT_EQ (recorder.values.size(), 1u);
    EXPECT_NEAR (recorder.values[0], 100.0f / 127.0f, 1e-6f);
    params[0]->removeListener (&recorder);
}
} // namespace tltest
