/*
 * Tests the USB bandwidth panel against a stub device: the units and slot colours of its meter,
 * the status texts, the area with the buttons that slides in and out, and what apply and discard
 * do. A test edits the stub's settings tree, calls update() and reads the panel's members
 * directly. Animations are run to their end by calling the timer callbacks by hand. Those loops
 * are capped, so a motion that does not settle fails a check instead of hanging the run.
 */
#include "control_panel/PanelDialogs.h"
#include "control_panel/UsbBandwidth.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// A device model whose driver write can be made to fail.
struct StubDevice : TandemlinkDevice
{
    StubDevice (int inBits, int inMask, int outBits, int outMask)
    {
        settings = juce::ValueTree (settingsType);
        settings.setProperty (inputBitDepthId, inBits, nullptr);
        settings.setProperty (outputBitDepthId, outBits, nullptr);
        settings.setProperty (inputConfigId, inMask, nullptr);
        settings.setProperty (outputConfigId, outMask, nullptr);
        // The panel takes settings equal to this copy as having no pending edits; a later change
        // to settings alone makes one.
        snapshot = settings.createCopy();
    }
    void refresh() override { ++refreshes; }
    bool writeChannelConfig() override
    {
        ++writes;
        return writeSucceeds;
    }
    bool writeName() override { return true; }
    bool isOpen() override { return open; }
    float getInputLevel (int) override { return 0.0f; }
    float getOutputLevel (int) override { return 0.0f; }

    bool open = true, writeSucceeds = true;
    int writes = 0, refreshes = 0;
};

// Sets the lowest bits: 9 channels give 0x1ff and 0 channels give 0. It holds for 0 to 30
// channels, since 31 would overflow an int.
int mask (int channels) { return (1 << channels) - 1; }

// Records dialog requests for as long as it lives. The responder holds this object's address, so
// the destructor removes it, and the object must not be copied or moved.
struct Dialogs
{
    Dialogs()
    {
        control_panel::setDialogResponderForTesting ([this] (const control_panel::DialogRequest& r) { seen.push_back (r); });
    }
    ~Dialogs() { control_panel::setDialogResponderForTesting ({}); }
    std::vector<control_panel::DialogRequest> seen;
};
} // namespace

TEST (BandwidthMeter, UnitsLevelsAndSlotsTable)
{
    // Units are bytes per sample times the channel count rounded up to even. One 24-bit input and
    // one 16-bit output take 2 * 3 = 6 and 2 * 2 = 4 units, but the fillers leave slots free: the
    // input uses 0 to 2, and the output, which starts after the input's 6 units, uses 6 and 7.
    // Four 24-bit channels each way need 24 units where there are 20 slots, hence the flag for the
    // last slot.
    struct Case
    {
        int inBits, inChannels, outBits, outChannels;
        int inputUnits, outputUnits, level, led;
        std::vector<int> usedSlots; // every other slot below outputEnd is free
        bool lastSlotOver;
    } cases[] = {
        { 16, 8, 16, 1, 16, 4, 1, 2, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 }, false },
        { 16, 9, 16, 0, 20, 0, 3, 4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 }, false },
        { 24, 4, 24, 4, 12, 12, 3, 4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18 }, true },
        { 24, 6, 24, 0, 18, 0, 0, 1, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 }, false },
        { 24, 1, 16, 1, 6, 4, 0, 1, { 0, 1, 2, 6, 7 }, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.inBits) + "/" + juce::String (c.inChannels) + " " + juce::String (c.outBits) + "/" +
                      juce::String (c.outChannels));
        auto device = std::make_shared<StubDevice> (c.inBits, mask (c.inChannels), c.outBits, mask (c.outChannels));
        UsbBandwidth panel (device);
        panel.setSize (970, 78);
        panel.update();
        EXPECT_EQ (panel.meter.inputUnits, c.inputUnits);
        EXPECT_EQ (panel.meter.outputUnits, c.outputUnits);
        EXPECT_EQ (panel.meter.getLevel(), c.level);
        EXPECT_EQ (panel.statusLed.state, c.led);
        for (int i = 0; i < 20; ++i)
        {
            const bool used = std::find (c.usedSlots.begin(), c.usedSlots.end(), i) != c.usedSlots.end();
            const int expected = (i == 19 && c.lastSlotOver) ? BandwidthMeter::overLimitColourId
                                 : used                      ? BandwidthMeter::slotUsedColourId
                                                             : BandwidthMeter::slotFreeColourId;
            EXPECT_EQ (panel.meter.slotColourId (i), expected) << "slot " << i;
        }
    }
}

TEST (BandwidthMeter, StatusSentences)
{
    auto device = std::make_shared<StubDevice> (16, mask (8), 16, mask (1));
    UsbBandwidth panel (device);
    panel.setSize (970, 78);
    panel.update();
    EXPECT_TRUE (panel.statusLabel.getText().startsWith ("This may fail on certain systems!"));
    // Nine inputs count as ten: 10 * 2 units in and 2 * 2 out make 24, over the 20 slots. The 8
    // inputs before came to exactly 20.
    device->settings.setProperty (device->inputConfigId, mask (9), nullptr);
    panel.update();
    EXPECT_TRUE (panel.statusLabel.getText().startsWith ("Too many channels!"));
    device->settings.setProperty (device->inputConfigId, mask (2), nullptr);
    panel.update();
    EXPECT_EQ (panel.statusLabel.getText(), "This configuration should work on most systems. Press APPLY to enable it.");
}

TEST (BandwidthMeter, SlotPitchAndMarkerAt424Pixels)
{
    BandwidthMeter meter;
    meter.inputBytes = 2;
    meter.inputChannels = 8;
    meter.setSize (424, 38);
    EXPECT_EQ (meter.slotWidth, 20);
    for (int i = 0; i < 200 && (meter.inputAnimator.isTimerRunning() || meter.outputAnimator.isTimerRunning()); ++i)
    {
        if (meter.inputAnimator.isTimerRunning())
            meter.inputAnimator.timerCallback();
        if (meter.outputAnimator.isTimerRunning())
            meter.outputAnimator.timerCallback();
    }
    // Eight channels of 2 bytes make 16 units, and 424 pixels over 20 slots give 21 whole pixels
    // each, one more than the slot width; 337 is 16 * 21 + 1.
    EXPECT_EQ (meter.inputMarker, 337.0f);
    EXPECT_EQ (meter.outputMarker, 337.0f); // no outputs: the output marker ends where the inputs end
}

TEST (UsbBandwidth, LayoutAndTheApplyAreaSlide)
{
    auto device = std::make_shared<StubDevice> (16, mask (2), 16, mask (2));
    UsbBandwidth panel (device);
    panel.setSize (970, 78);
    // The label ends at the panel's right edge (744 + 226 = 970), and the meter is 424 pixels
    // narrower than the panel.
    EXPECT_EQ (panel.statusLabel.getBounds(), juce::Rectangle<int> (744, 10, 226, 54));
    EXPECT_EQ (panel.meter.getBounds(), juce::Rectangle<int> (20, 28, 546, 38));
    EXPECT_EQ (panel.applyButton.getBounds(), juce::Rectangle<int> (650, 26, 64, 24));
    panel.update(); // no pending edits: the area slides out
    for (int i = 0; i < 200 && panel.slider.isTimerRunning(); ++i)
        panel.slider.timerCallback();
    EXPECT_FALSE (panel.statusLabel.isVisible());
    EXPECT_FALSE (panel.applyButton.isVisible());
    // Moved by 388, the label starts at 1132, outside the 970 pixels of the panel, and the meter
    // grows by the same amount.
    EXPECT_EQ (panel.statusLabel.getX(), 744 + 388);
    EXPECT_EQ (panel.meter.getWidth(), 546 + 388);

    device->settings.setProperty (device->inputConfigId, mask (3), nullptr); // an edit: slides back in
    panel.update();
    // Checked before the first tick: the area has to be visible while it slides in, not just at
    // the end.
    EXPECT_TRUE (panel.applyButton.isVisible());
    for (int i = 0; i < 200 && panel.slider.isTimerRunning(); ++i)
        panel.slider.timerCallback();
    EXPECT_EQ (panel.statusLabel.getX(), 744);
    EXPECT_EQ (panel.meter.getWidth(), 546);
}

TEST (UsbBandwidth, ApplyAndDiscard)
{
    Dialogs dialogs;
    auto device = std::make_shared<StubDevice> (16, mask (3), 16, mask (2));
    UsbBandwidth panel (device);
    panel.setSize (970, 78);

    device->writeSucceeds = false;
    panel.buttonClicked (&panel.applyButton);
    ASSERT_EQ (dialogs.seen.size(), 1u);
    EXPECT_EQ (dialogs.seen[0].title, "Could not apply configuration");
    EXPECT_TRUE (dialogs.seen[0].message.startsWith ("Your channel configuration could not be applied on this system."));
    EXPECT_EQ (device->writes, 1);

    device->writeSucceeds = true;
    panel.buttonClicked (&panel.applyButton);
    // Still the one dialog of the failed write; a successful write adds none.
    EXPECT_EQ (dialogs.seen.size(), 1u);
    EXPECT_EQ (device->writes, 2);

    panel.buttonClicked (&panel.discardButton);
    EXPECT_EQ (device->refreshes, 1);

    device->open = false; // a closed device: nothing happens
    panel.buttonClicked (&panel.applyButton);
    panel.buttonClicked (&panel.discardButton);
    EXPECT_EQ (device->writes, 2);
    EXPECT_EQ (device->refreshes, 1);
}

TEST (UsbBandwidth, GoneDeviceIsIgnored)
{
    // The device dies with the block below, so the panel is given an expired pointer. A live
    // device with 3 inputs would show 4 * 2 = 8 units; the 0 at the end shows that nothing was
    // read.
    std::weak_ptr<TandemlinkDevice> gone;
    {
        auto device = std::make_shared<StubDevice> (16, mask (3), 16, mask (2));
        gone = device;
    }
    UsbBandwidth panel (gone);
    panel.setSize (970, 78);
    panel.update();
    panel.buttonClicked (&panel.applyButton);
    EXPECT_EQ (panel.meter.inputUnits, 0);
}

TEST (UsbBandwidth, ASlideStartedBeforeTheFirstLayoutEndsInTheNewLayout)
{
    auto device = std::make_shared<StubDevice> (16, mask (2), 16, mask (2));
    UsbBandwidth panel (device);
    panel.update(); // no pending edits, no bounds yet: the area slides out from nowhere
    panel.setSize (970, 78);
    for (int i = 0; i < 200 && panel.slider.isTimerRunning(); ++i)
        panel.slider.timerCallback();
    EXPECT_FALSE (panel.statusLabel.isVisible());
    EXPECT_EQ (panel.meter.getBounds(), juce::Rectangle<int> (20, 28, 546 + 388, 38));
    EXPECT_EQ (panel.statusLabel.getX(), 744 + 388);
    panel.setSize (800, 78); // and a later layout keeps it out
    // 800 - 424 = 376 is the meter's width with the area shown; 388 is added because the area is
    // still out.
    EXPECT_EQ (panel.meter.getWidth(), 376 + 388);
}
