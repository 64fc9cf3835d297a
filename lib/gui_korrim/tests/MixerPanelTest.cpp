#include "EditorTestEnvironment.h"

#include "gui_korrim/MixerPanel.h"
#include "gui_korrim/VoiceIds.h"
#include "korrim_storage/KorrimParameterIds.h"
#include "plugin_base/PluginParameter.h"
#include "sim_korrim_device/KorrimShowcase.h"

namespace tltest
{
using namespace Korrim;
using Korrim::MixerPanel;

namespace
{
constexpr std::uint16_t levelItem = 10, muteItem = 9, soloItem = 8, panItem = 77;

int valueOf (MachineDataObject& o, const juce::Identifier& id)
{
    int v = -99999;
    o.getValue (id, v);
    return v;
}

/** A mixer page on a started rig, delivered once. */
struct MixerFixture
{
    explicit MixerFixture (KorrimEditorRigOptions options = {}) : rig (startedRig (std::move (options))), panel (rig->processor())
    {
        panel.setBounds (0, 0, 8 + 13 * 50 + 8, 330);
        rig->tick();
    }
    std::unique_ptr<KorrimEditorRig> rig;
    MixerPanel panel;
};
} // namespace

TEST (VoiceIds, TrackLevelAndPerformanceIdentifiers)
{
    EXPECT_EQ (Korrim::getTrackLevelId (0).toString(), "Kit_TrackLevel1");
    EXPECT_EQ (Korrim::getTrackLevelId (11).toString(), "Kit_TrackLevel12");
    EXPECT_EQ (Korrim::getTrackLevelId (12).toString(), "Kit_TrackLevelFx");
    EXPECT_TRUE (Korrim::getTrackLevelId (13).isNull());
    EXPECT_TRUE (Korrim::getTrackLevelId (-1).isNull());
    EXPECT_EQ (Korrim::getPerformanceValueId (0).toString(), "Kit_Performance1Value");
    EXPECT_EQ (Korrim::getPerformanceValueId (11).toString(), "Kit_Performance12Value");
    EXPECT_TRUE (Korrim::getPerformanceValueId (12).isNull());
}

TEST (MixerPanel, StripAndControlGeometry)
{
    MixerFixture f;
    auto& p = f.panel;
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (p.strips[(size_t) i]->getBounds(), juce::Rectangle<int> (10 + 50 * i, 10, 46, 330 - 16 - 4)) << i;
    EXPECT_EQ (p.fxStrip->getBounds(), juce::Rectangle<int> (10 + 50 * 12, 10, 46, 310));

    auto& s = *p.strips[0];
    EXPECT_EQ (s.name.getBounds(), juce::Rectangle<int> (0, 0, 46, 24));
    EXPECT_EQ (s.mute.getBounds(), juce::Rectangle<int> (12, 29, 22, 22));
    EXPECT_EQ (s.solo.getBounds(), juce::Rectangle<int> (12, 57, 22, 22));
    EXPECT_EQ (s.pan.getBounds(), juce::Rectangle<int> (2, 84, 42, 16));
    EXPECT_EQ (s.level.getBounds(), juce::Rectangle<int> (17, 108, 12, 310 - 108 - 8));
    EXPECT_EQ (p.fxStrip->level.getBounds(), s.level.getBounds()) << "level sliders line up";

    // Too narrow for thirteen cells: the last cells shrink to nothing, the effects strip takes the rest.
    p.setBounds (0, 0, 8 + 5 * 50 + 30 + 8, 330);
    EXPECT_EQ (p.strips[5]->getWidth(), 26);
    EXPECT_EQ (p.strips[6]->getWidth(), 0);
    EXPECT_EQ (p.fxStrip->getWidth(), 0);
}

TEST (MixerPanelE2E, ControlsWriteTheirEncodingsToTheInstrument)
{
    MixerFixture f;
    auto& rig = *f.rig;
    auto& strip = *f.panel.strips[1];
    // Straight after the read: the double clicks below set the values the instrument has just
    // reported, which are sent since another value went out in between.

    const struct
    {
        std::function<void()> act;
        std::uint8_t dataType;
        std::uint16_t index, item;
        std::int16_t value;
        const char* what;
    } cases[] = {
        { [&] { strip.level.setValue (77, juce::sendNotificationSync); }, 14, 1, levelItem, 77 << 8, "level 77" },
        { [&] { doubleClick (strip.level); }, 14, 1, levelItem, 25600, "double click: 100" },
        { [&] { strip.pan.setValue (-64, juce::sendNotificationSync); }, 5, 1, panItem, 0, "pan -64" },
        { [&] { strip.pan.setValue (63, juce::sendNotificationSync); }, 5, 1, panItem, 32512, "pan 63" },
        { [&] { doubleClick (strip.pan); }, 5, 1, panItem, 16384, "double click: pan 0" },
        { [&] { strip.mute.triggerClick(); }, 25, 1, muteItem, 256, "mute on" },
        { [&] { strip.solo.triggerClick(); }, 25, 1, soloItem, 256, "solo on, mute untouched" },
        { [&] { strip.mute.triggerClick(); }, 25, 1, muteItem, 0, "mute off" },
        { [&] { f.panel.fxStrip->level.setValue (64, juce::sendNotificationSync); }, 14, 12, levelItem, 64 << 8, "effects level" },
    };
    for (const auto& c : cases)
    {
        const auto before = rig.numRealtimeWrites();
        c.act();
        EXPECT_TRUE (deliverPostedMessages()); // clicks are delivered asynchronously
        EXPECT_TRUE (rig.waitForRealtimeWrite (
            before, [&] (const RealtimeWrite& w)
            { return w.dataType == c.dataType && w.index == c.index && w.parameter == c.item && w.value == c.value; }))
            << c.what;
    }
    EXPECT_TRUE (strip.solo.getToggleState());
    EXPECT_FALSE (strip.mute.getToggleState());
    EXPECT_EQ (valueOf (rig.model().getSettings(), getTrackSoloId (1)), 256);
}

TEST (MixerPanelE2E, AnEditAwayFromAReportedValueAndBackEndsAtTheReportedValue)
{
    MixerFixture f;
    auto& rig = *f.rig;
    auto& kit = rig.model().getKit();
    const auto levelId = Korrim::getTrackLevelId (3);
    MachineParameter* host = nullptr;
    for (auto* p : rig.processor().getParameters())
        if (auto* m = dynamic_cast<MachineParameter*> (p); m != nullptr && m->getDataObject() == &kit && m->getId() == levelId)
            host = m;
    ASSERT_NE (host, nullptr);

    const struct
    {
        const char* origin;
        std::function<void (int)> set;
    } origins[] = {
        { "editor", [&] (int v) { f.panel.strips[3]->level.setValue (v, juce::sendNotificationSync); } },
        { "host", [&] (int v) { host->setValueNotifyingHost (float (v) / 127.0f); } },
    };
    for (const auto& o : origins)
    {
        rig.device.turnKnob (14, 3, levelItem, 50 << 8);
        ASSERT_TRUE (waitUntil ([&] { return valueOf (kit, levelId) == (50 << 8); }, 5000)) << o.origin;
        rig.tick();
        const auto before = rig.numRealtimeWrites();
        o.set (60);
        o.set (50); // well within the second in which a value equal to the report counts as the host's echo
        EXPECT_TRUE (rig.waitForRealtimeWrite (before, [] (const RealtimeWrite& w) { return w.index == 3 && w.value == (50 << 8); }))
            << o.origin;
        const auto writes = rig.realtimeWrites (before);
        ASSERT_FALSE (writes.empty()) << o.origin;
        EXPECT_EQ (writes.back().value, 50 << 8) << o.origin << ": the instrument ends at the last value set";
        EXPECT_EQ (valueOf (kit, levelId), 50 << 8) << o.origin;
        // The next report starts from another value so that each origin starts from a fresh report.
        rig.device.turnKnob (14, 3, levelItem, 20 << 8);
        ASSERT_TRUE (waitUntil ([&] { return valueOf (kit, levelId) == (20 << 8); }, 5000)) << o.origin;
    }
}

TEST (MixerPanelE2E, InstrumentChangesMoveTheControlsAtTheNextTickAndSendNothingBack)
{
    MixerFixture f;
    auto& rig = *f.rig;
    auto& kit = rig.model().getKit();
    auto& settings = rig.model().getSettings();
    auto& strip = *f.panel.strips[2];
    const auto before = rig.numRealtimeWrites();

    rig.device.turnKnob (14, 2, levelItem, 50 << 8);
    rig.device.turnKnob (5, 2, panItem, 10 << 8);
    rig.device.turnKnob (25, 2, muteItem, 256);
    ASSERT_TRUE (waitUntil ([&] { return valueOf (kit, Korrim::getTrackLevelId (2)) == (50 << 8); }, 5000));
    ASSERT_TRUE (waitUntil ([&] { return valueOf (kit.getSound (2), Sound_AmpPan) == (10 << 8); }, 5000));
    ASSERT_TRUE (waitUntil ([&] { return valueOf (settings, getTrackMuteId (2)) == 256; }, 5000));
    rig.tick();
    EXPECT_EQ (strip.level.getValue(), 50);
    EXPECT_EQ (strip.pan.getValue(), 10 - 64);
    EXPECT_TRUE (strip.mute.getToggleState()) << "a mute set on the instrument lights M";

    EXPECT_TRUE (rig.waitUntilIdle());
    rig.tick (3);
    EXPECT_TRUE (rig.waitUntilIdle());
    EXPECT_EQ (rig.numRealtimeWrites(), before) << "delivered values are not written back";
}

TEST (MixerPanelE2E, ShowsTheShowcaseProjectAsRead)
{
    KorrimEditorRigOptions options;
    options.prepareDevice = [] (SimKorrim::KorrimDevice& d) { SimKorrim::applyShowcase (d); };
    MixerFixture f (options);
    auto& p = f.panel;
    EXPECT_EQ (p.strips[0]->level.getValue(), 120);
    EXPECT_EQ (p.strips[9]->level.getValue(), 127);
    EXPECT_EQ (p.fxStrip->level.getValue(), 88);
    EXPECT_EQ (p.strips[0]->pan.getValue(), -64);
    EXPECT_EQ (p.strips[3]->pan.getValue(), 0);
    EXPECT_EQ (p.strips[9]->pan.getValue(), 63);
    // Mutes on tracks 2 and 5, solo on 9, read from the settings record's masks.
    for (int t = 0; t < 12; ++t)
    {
        EXPECT_EQ (p.strips[(size_t) t]->mute.getToggleState(), t == 1 || t == 4) << t;
        EXPECT_EQ (p.strips[(size_t) t]->solo.getToggleState(), t == 8) << t;
    }
    expectMatchesGolden (RenderHarness::snapshot (p, 8 + 13 * 50 + 8, 330), "KorrimLevelMixer");

    // The rest of the showcase, as the model reads it.
    auto& model = f.rig->model();
    juce::String kitName;
    model.getKit().getStringValue (Kit_Name, kitName);
    EXPECT_EQ (kitName, "TECHNO #2");
    EXPECT_TRUE (waitUntil ([&] { return model.getSoundPool().getEntry (2).name == "CLAP TAPE"; }, 5000));
    EXPECT_TRUE (model.getSoundPool().getEntry (2).used);
    sampleFileRecord_t slot {};
    ASSERT_TRUE (model.getSettings().getSampleSlotInfo (2, slot));
    EXPECT_EQ (slot.words[1], 0x12345678u);
}

TEST (MixerPanel, DeliveredValuesAtTheEdges)
{
    MixerFixture f;
    auto& rig = *f.rig;
    auto& settings = rig.model().getSettings();
    auto& strip = *f.panel.strips[0];
    const struct
    {
        int delivered;
        bool on;
    } mutes[] = { { 0, false }, { 128, false }, { 129, true }, { 256, true } };
    for (const auto& m : mutes)
    {
        settings.setValueFromMachine (getTrackMuteId (0), m.delivered, false);
        rig.tick();
        EXPECT_EQ (strip.mute.getToggleState(), m.on) << m.delivered;
    }
    // A level past 127 (as a corrupt record may hold) shows 127.
    rig.model().getKit().setValueFromMachine (Korrim::getTrackLevelId (0), 0x7fff, false);
    rig.tick();
    EXPECT_EQ (strip.level.getValue(), 127);
}

TEST (MixerPanel, SliderPainting)
{
    Korrim::PanSlider pan;
    const struct
    {
        int value;
        int barFrom, barTo; // -1: no bar
        int handle;
    } cases[] = { { -64, 0, 23, 0 }, { 0, -1, -1, 21 }, { 63, 23, 46, 42 } };
    for (const auto& c : cases)
    {
        pan.setValue (c.value, juce::dontSendNotification);
        const auto img = RenderHarness::snapshot (pan, 46, 16);
        EXPECT_EQ (img.getPixelAt (c.handle + 1, 12).getARGB(), 0xfff0f0f0u) << c.value << " handle";
        EXPECT_EQ (img.getPixelAt (c.handle + 1, 0).getARGB(), 0xffdf575eu) << c.value << " marker";
        if (c.barFrom >= 0)
            EXPECT_EQ (img.getPixelAt ((c.barFrom + c.barTo) / 2 + (c.value < 0 ? 3 : -3), 12).getARGB(), 0xff626262u) << c.value;
        else
            EXPECT_EQ (img.getPixelAt (5, 12).getARGB(), 0xff2b2b2bu);
    }
    Korrim::VolumeSlider level;
    level.setValue (127, juce::dontSendNotification);
    const auto img = RenderHarness::snapshot (level, 12, 100);
    EXPECT_EQ (img.getPixelAt (6, 5).getARGB(), 0xfff0f0f0u) << "handle at the top";
    EXPECT_EQ (img.getPixelAt (6, 50).getARGB(), 0xff646464u);
}
} // namespace tltest
