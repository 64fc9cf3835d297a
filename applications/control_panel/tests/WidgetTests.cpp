/*
 * Exercises the dialog content and the horizontal slider without a window by setting sizes and
 * calling their handlers directly. The dialog part checks how buttons are placed, which response
 * each reports and that the parent is hidden; the slider part checks the layouts and that a value
 * typed into the label reaches the slider.
 */
#include "control_panel/PanelWidgets.h"
#include "control_panel/YesNoCancelDialog.h"

#include <gtest/gtest.h>
#include <vector>

// The window itself needs a window manager (native title bar); its content is tested in a plain parent.
TEST (YesNoCancelDialog, ResponsesHideTheParent)
{
    std::vector<int> responses;
    juce::Component parent;
    YesNoCancelDialogComponent ok (0, "Title", "Message", [&] (YesNoCancelDialogComponent::Response r) { responses.push_back (r); });
    parent.addAndMakeVisible (ok);
    parent.setVisible (true);
    ok.setSize (500, 260);
    ASSERT_EQ (ok.buttons.size(), 1);
    EXPECT_EQ (ok.buttons[0]->getButtonText(), "OK");
    EXPECT_EQ (ok.buttons[0]->getName(), "buttonYes");
    // Buttons are 80 by 30 with a margin of 8 at the lower right: 500 - 8 - 80 is 412 and 260 - 8
    // - 30 is 222.
    EXPECT_EQ (ok.buttons[0]->getBounds(), juce::Rectangle<int> (412, 222, 80, 30));
    EXPECT_EQ (ok.messageEditor.getBounds(), juce::Rectangle<int> (16, 46, 476, 168));
    EXPECT_EQ (ok.titleLabel.getBounds(), juce::Rectangle<int> (16, 8, 476, 30));
    ok.buttonClicked (ok.buttons[0]);
    EXPECT_EQ (responses, (std::vector<int> { 0 }));
    EXPECT_FALSE (parent.isVisible());

    YesNoCancelDialogComponent three (1, "T", "M", [&] (YesNoCancelDialogComponent::Response r) { responses.push_back (r); });
    // This dialog has no parent, so its clicks also cover the case where there is nothing to hide.
    three.setSize (500, 260);
    ASSERT_EQ (three.buttons.size(), 3);
    EXPECT_EQ (three.buttons[2]->getButtonText(), "CANCEL");
    // Buttons are placed from the right in steps of 88, the width plus a gap of 8.
    EXPECT_EQ (three.buttons[2]->getX(), 412);
    EXPECT_EQ (three.buttons[1]->getX(), 324);
    EXPECT_EQ (three.buttons[0]->getX(), 236);
    three.buttonClicked (three.buttons[1]);
    three.buttonClicked (three.buttons[2]);
    // The list still holds the first dialog's 0; the response equals the index of the button.
    EXPECT_EQ (responses, (std::vector<int> { 0, 1, 2 }));

    YesNoCancelDialogComponent silent (0, "T", "M", {});
    silent.buttonClicked (silent.buttons[0]); // no callback: nothing to call
}

TEST (HorizontalSlider, LayoutsAndTypedValues)
{
    struct Case
    {
        const char* title;
        int layout;
        juce::Rectangle<int> slider, value;
    } cases[] = {
        { "Gain", 1, { 52, 0, 102, 30 }, { 154, 4, 46, 22 } },
        { "", 1, { 0, 0, 154, 30 }, { 154, 4, 46, 22 } },
        { "Gain", 2, { 52, 0, 148, 8 }, { 106, 8, 40, 22 } },
        { "Gain", 0, { 52, 0, 148, 30 }, {} },
    };
    // In a width of 200 the title takes 52 and the value 46, which leaves 102 for the slider; an
    // empty title gives its 52 back. In layout 2 the value sits below, centred under the slider:
    // 52 + (148 - 40) / 2 is 106.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.title) + " " + juce::String (c.layout));
        HorizontalSlider s (c.title, std::make_unique<VerticalSlider::ExtendedSlider>());
        s.valueLayout = c.layout;
        s.setSize (200, 30);
        s.resized();
        EXPECT_EQ (s.slider->getBounds(), c.slider);
        EXPECT_EQ (s.valueLabel.getBounds(), c.value);
    }
    HorizontalSlider s ("Gain", std::make_unique<VerticalSlider::ExtendedSlider>());
    // The label has to follow even a silent change of value.
    s.setValue (64, juce::dontSendNotification);
    EXPECT_EQ (s.valueLabel.getText(), "64");
    s.valueLabel.setText ("99", juce::sendNotificationSync);
    EXPECT_EQ (s.slider->getValue(), 99.0);
    EXPECT_EQ (s.valueLabel.getText(), "99");
}
