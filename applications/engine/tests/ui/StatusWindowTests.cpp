#include "UiTestSupport.h"

#include "ui/ConnectedDevicesComponent.h"
#include "ui/EngineAssets.h"

#include "gui_harness/RenderHarness.h"
#include "support/TemporaryHome.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

using namespace uitest;
using S = EngineDeviceStatus;

namespace
{
const juce::File goldenDir (TL_ENGINE_UI_GOLDEN_DIR);
const juce::File outputDir (TL_ENGINE_UI_OUTPUT_DIR);

struct PanelFixture : public ::testing::Test
{
    PanelFixture()
    {
        StatusPanelActions a;
        a.askYesNo = [this] (const juce::String& title, const juce::String& text)
        {
            questions.push_back (title + "|" + text);
            return answer;
        };
        a.requestQuit = [this] { ++quits; };
        a.openUrl = [this] (const juce::URL& url) { opened.push_back (url.toString (true)); };
        a.documentsFolder = [this] { return juce::File (home.path().string()).getChildFile ("Documents"); };
        panel = std::make_unique<ConnectedDevicesComponent> (a);
    }

    std::vector<ConnectedDeviceInfo> everyStatus() const
    {
        std::vector<ConnectedDeviceInfo> rows;
        for (int s = 0; s <= 9; ++s)
            rows.push_back (row ("Device " + juce::String (s), (S) s, s == 9 ? 99u : 8u, "1." + juce::String (s)));
        return rows;
    }

    tltest::TemporaryHome home;
    std::vector<juce::String> questions, opened;
    bool answer = false;
    int quits = 0;
    std::unique_ptr<ConnectedDevicesComponent> panel;
};

juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }

void clickStrip (UpdateNotificationComponent& strip)
{
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &strip, &strip,
                               juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    strip.mouseUp (up);
}

bool animating (juce::Component& c) { return juce::Desktop::getInstance().getAnimator().isAnimating (&c); }
} // namespace

TEST_F (PanelFixture, LayoutAndTableColumns)
{
    EXPECT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 446, 550));
    const std::pair<juce::Component*, juce::Rectangle<int>> parts[] = {
        { &panel->header, { 0, 0, 200, 32 } },
        { &panel->updateNotification, { 196, 0, 250, 32 } },
        { panel->makerLogo.get(), { 304, 512, 130, 36 } },
        { &panel->versionLabel, { 12, 512, 120, 36 } },
        { &panel->shutdownButton, { 248, 468, 186, 28 } },
        { &panel->noticeLabel, { 32, 394, 382, 40 } },
        { &panel->devicesTab, { 0, 32, 446, 322 } },
        { &panel->devicesTab.table, { 16, 8, 414, 306 } },
    };
    for (const auto& [component, bounds] : parts)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName();
    EXPECT_FALSE (panel->updateNotification.isVisible());
    EXPECT_TRUE (panel->updateNotification.isHidden());

    auto& header = panel->devicesTab.table.getHeader();
    EXPECT_EQ (header.getHeight(), 24);
    ASSERT_EQ (header.getNumColumns (true), 4);
    const std::tuple<int, const char*, int> columns[] = {
        { 1, "Device name", 130 }, { 2, "Device type", 110 }, { 3, "Version", 90 }, { 4, "Status", 80 }
    };
    for (const auto& [id, title, width] : columns)
    {
        EXPECT_EQ (header.getColumnName (id), title);
        EXPECT_EQ (header.getColumnWidth (id), width);
    }
    EXPECT_EQ (panel->shutdownButton.getButtonText(), "Shut down Tandemlink Engine");
    EXPECT_EQ (panel->versionLabel.getText(), "Version: 2.0.47.1");
    EXPECT_TRUE (panel->noticeLabel.getText().startsWith ("Important! All Tandemlink VST/AU require"));

    // Tiny sizes clamp to zero instead of going negative.
    panel->setSize (100, 20);
    for (auto* c : panel->getChildren())
        EXPECT_TRUE (c->getWidth() >= 0 && c->getHeight() >= 0);
}

TEST_F (PanelFixture, CellTextsTooltipsAndColoursPerStatus)
{
    panel->setRows (everyStatus());
    auto& model = panel->devicesTab.model;
    EXPECT_EQ (panel->devicesTab.table.getNumRows(), 10);
    const auto textColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ListBox::textColourId);
    struct Case
    {
        const char* word;
        const char* sentence;
    };
    const Case cases[] = {
        { "initializing", "Initializing the device" },
        { "measuring", "Measuring latency for the device" },
        { "idle", "No plugin is connected to the device" },
        { "active", "A plugin is connected to the device" },
        { "Fault", "A fault occured while communicating with the device, please reconnect the USB cable or restart the device" },
        { "Fault", "Latency measurement failed, please reconnect the USB cable or restart the device" },
        { "Fault", "Unreliable latency measurement result, please reconnect the USB cable or restart the device" },
        { "Fault", "The measured latency is too high, please reconnect the USB cable or restart the device" },
        { "incompatible", "The firmware is incompatible, please update to a suitable version" },
        { "idle", "No plugin is connected to the device" },
    };
    for (int r = 0; r < 10; ++r)
    {
        SCOPED_TRACE (r);
        const auto name = "Device " + juce::String (r);
        EXPECT_EQ (model.getCellText (r, 1), r == 0 ? juce::String() : name);
        EXPECT_EQ (model.getCellText (r, 2), r == 9 ? "Undefined" : getDeviceTypeName (8));
        EXPECT_EQ (model.getCellText (r, 3), "1." + juce::String (r));
        EXPECT_EQ (model.getCellText (r, 4), cases[r].word);
        EXPECT_EQ (model.getCellTooltip (r, 1), name);
        EXPECT_EQ (model.getCellTooltip (r, 2), "");
        EXPECT_EQ (model.getCellTooltip (r, 3), "1." + juce::String (r));
        EXPECT_EQ (model.getCellTooltip (r, 4), cases[r].sentence);
        EXPECT_EQ (model.getCellColour (r), (r >= 4 && r <= 8) ? juce::Colour (0xffff0000) : textColour);
    }
    EXPECT_EQ (model.getCellTooltip (10, 1), "");
    EXPECT_EQ (model.getCellTooltip (-1, 4), "");

    // Red in every column of a faulty row: the glyphs drawn for each cell carry the colour.
    juce::Image image (juce::Image::ARGB, 130, 22, true);
    for (int column = 1; column <= 4; ++column)
    {
        RenderHarness::RecordingContext context (image);
        juce::Graphics g (context);
        model.paintCell (g, 4, column, 130, 22, false);
        const auto glyphs = context.opsOfKind (RenderHarness::DrawOp::Kind::glyph);
        ASSERT_FALSE (glyphs.empty()) << column;
        for (const auto& op : glyphs)
            EXPECT_EQ (op.colour, juce::Colour (0xffff0000)) << column;
    }
    RenderHarness::RecordingContext beyond (image);
    juce::Graphics g (beyond);
    model.paintCell (g, 10, 1, 130, 22, false);
    EXPECT_TRUE (beyond.ops.empty());
}

TEST_F (PanelFixture, PixelProbesAndGoldens)
{
    outputDir.createDirectory();
    auto image = RenderHarness::snapshot (*panel, 446, 550);
    EXPECT_EQ (pixel (image, 300, 6), juce::Colour (0xff2b2b2b));   // top band, strip hidden
    EXPECT_EQ (pixel (image, 200, 545), juce::Colour (0xff2b2b2b)); // bottom band
    EXPECT_EQ (pixel (image, 12, 400), juce::Colour (0xff2b2b2b));  // notice outline, left edge
    EXPECT_EQ (pixel (image, 200, 374), juce::Colour (0xff2b2b2b)); // notice outline, top edge
    EXPECT_EQ (pixel (image, 6, 400), juce::Colour (0xff1e1e1e));   // panel
    EXPECT_EQ (pixel (image, 20, 420), juce::Colour (0xff1e1e1e));  // inside the outline
    EXPECT_EQ (pixel (image, 200, 300), juce::Colour (0xff1f1f1f)); // table below the rows
    auto result = RenderHarness::compareWithGolden (image, goldenDir.getChildFile ("status_no_rows.png"),
                                                    outputDir.getChildFile ("status_no_rows_diff.png"));
    EXPECT_TRUE (result.matches) << result.message;

    panel->setRows (everyStatus());
    image = RenderHarness::snapshot (*panel, 446, 550);
    EXPECT_EQ (pixel (image, 200, 545), juce::Colour (0xff2b2b2b));
    result = RenderHarness::compareWithGolden (image, goldenDir.getChildFile ("status_every_state.png"),
                                               outputDir.getChildFile ("status_every_state_diff.png"));
    EXPECT_TRUE (result.matches) << result.message;
}

TEST_F (PanelFixture, SnapshotKeyWritesNumberedFiles)
{
    const auto documents = juce::File (home.path().string()).getChildFile ("Documents");
    ASSERT_TRUE (documents.createDirectory());
    const auto ctrlShift = juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier;
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::endKey, ctrlShift | juce::ModifierKeys::altModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::endKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (panel->keyPressed (juce::KeyPress (juce::KeyPress::homeKey, ctrlShift, 0)));
    EXPECT_EQ (documents.getNumberOfChildFiles (juce::File::findFiles), 0);

    EXPECT_TRUE (panel->keyPressed (juce::KeyPress (juce::KeyPress::endKey, ctrlShift, 0)));
    const auto first = documents.getChildFile ("Tandemlink engine screenshot.png");
    ASSERT_TRUE (first.existsAsFile());
    juce::MemoryBlock bytes;
    ASSERT_TRUE (first.loadFileAsData (bytes));
    ASSERT_GT (bytes.getSize(), 24u);
    const auto* b = static_cast<const uint8_t*> (bytes.getData());
    auto be32 = [b] (int at) { return (uint32_t) b[at] << 24 | (uint32_t) b[at + 1] << 16 | (uint32_t) b[at + 2] << 8 | b[at + 3]; };
    EXPECT_EQ (be32 (16), 7680u);
    EXPECT_EQ (be32 (20), 9471u);

    EXPECT_EQ (ConnectedDevicesComponent::nextSnapshotFile (documents).getFileName(), "Tandemlink engine screenshot(2).png");
    documents.getChildFile ("Tandemlink engine screenshot(2).png").create();
    EXPECT_EQ (ConnectedDevicesComponent::nextSnapshotFile (documents).getFileName(), "Tandemlink engine screenshot(3).png");
}

TEST_F (PanelFixture, UpdateStripClickRules)
{
    auto& strip = panel->updateNotification;
    strip.setUrl ("https://zandorix.test/page");
    strip.slideIn();
    EXPECT_TRUE (strip.isVisible());
    EXPECT_FALSE (strip.isHidden());
    clickStrip (strip); // while sliding in: opens the page, keeps sliding
    EXPECT_EQ (opened, (std::vector<juce::String> { "https://zandorix.test/page" }));
    ASSERT_TRUE (tltest::waitUntil ([&] { return !animating (strip); }));
    EXPECT_EQ (strip.getBounds(), juce::Rectangle<int> (196, 0, 250, 32));
    const auto shown = RenderHarness::snapshot (*panel, 446, 550);
    EXPECT_EQ (pixel (shown, 198, 6), juce::Colour (0xff646464));  // body, below the text
    EXPECT_EQ (pixel (shown, 198, 2), juce::Colour (0xff2b2b2b));  // band above the body
    EXPECT_EQ (pixel (shown, 430, 16), juce::Colour (0xff505050)); // the arrow's middle
    EXPECT_EQ (pixel (shown, 444, 6), juce::Colour (0xff2b2b2b));  // beside the arrow's tip

    clickStrip (strip); // shown: opens and slides out
    EXPECT_EQ (opened.size(), 2u);
    EXPECT_TRUE (strip.isHidden());
    clickStrip (strip); // while sliding out: nothing
    EXPECT_EQ (opened.size(), 2u);
    ASSERT_TRUE (tltest::waitUntil ([&] { return !animating (strip); }));
    EXPECT_EQ (strip.getX(), 196 + 250 + 50);

    clickStrip (strip); // hidden: slides in, opens nothing
    EXPECT_EQ (opened.size(), 2u);
    EXPECT_FALSE (strip.isHidden());
    ASSERT_TRUE (tltest::waitUntil ([&] { return !animating (strip); }));

    // A link from the downloaded document that is not https is never opened.
    for (const char* link : { "http://zandorix.test/page", "file:///etc/passwd", "javascript:alert(1)" })
    {
        strip.setUrl (link);
        clickStrip (strip);
        ASSERT_TRUE (tltest::waitUntil ([&] { return !animating (strip); }));
        clickStrip (strip);
        ASSERT_TRUE (tltest::waitUntil ([&] { return !animating (strip); }));
    }
    EXPECT_EQ (opened.size(), 2u);
}

TEST_F (PanelFixture, ARealClickOnTheShownStripOpensThePageOnce)
{
    auto& strip = panel->updateNotification;
    strip.setUrl ("https://zandorix.test/page");
    strip.slideIn();
    ASSERT_TRUE (tltest::waitUntil ([&] { return !animating (strip); }));
    panel->addToDesktop (0);
    panel->setVisible (true);
    auto* peer = panel->getPeer();
    ASSERT_NE (peer, nullptr);
    const juce::Point<float> at (320.0f, 16.0f);
    const auto source = juce::MouseInputSource::InputSourceType::mouse;
    const auto now = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (source, at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, now);
    peer->handleMouseEvent (source, at, juce::ModifierKeys(), 1.0f, 0.0f, now + 10);
    EXPECT_EQ (opened, (std::vector<juce::String> { "https://zandorix.test/page" }));
    EXPECT_TRUE (strip.isHidden());
    ASSERT_TRUE (tltest::waitUntil ([&] { return !animating (strip); }));
    panel->removeFromDesktop();
}

TEST_F (PanelFixture, ShutDownButtonAsksFirst)
{
    answer = false;
    panel->shutdownButton.triggerClick(); // posts the click
    ASSERT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (questions, (std::vector<juce::String> { "Shut down|Are you sure you want to shut down the Tandemlink Engine?" }));
    EXPECT_EQ (quits, 0);
    answer = true;
    panel->shutdownButton.triggerClick();
    ASSERT_TRUE (tltest::deliverPostedMessages());
    EXPECT_EQ (quits, 1);
}

TEST (TrayIcons, VariantsRenderAt256)
{
    struct Case
    {
        int variant;
        juce::Colour colour;
        int tolerance;
    };
    const Case cases[] = { { 2, juce::Colour (0xff484848), 0 },
                           { 3, juce::Colour (0xffff0000), 0 },
                           { 0, juce::Colour (0xff1a1a1a), 8 },
                           { 1, juce::Colour (0xfff2f2f2), 8 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.variant);
        const auto asset = getTrayIconVariant (c.variant);
        juce::Image image;
        renderIconImage (asset.data, asset.size, [&] (juce::Image i) { image = i; });
        ASSERT_EQ (image.getWidth(), 256);
        ASSERT_EQ (image.getHeight(), 256);
        EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (128, 60), c.colour), c.tolerance);  // bar
        EXPECT_LE (RenderHarness::channelDistance (image.getPixelAt (128, 180), c.colour), c.tolerance); // stem
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (128, 250).getAlpha(), 0); // below the centred drawing
    }
    EXPECT_EQ (getTrayIconVariant (4).data, nullptr);
}

TEST (MakerLogo, MouseUpOpensTheSite)
{
    zandorix::ZandorixImageLogoComponent logo;
    int opened = 0;
    logo.setSiteOpener ([&] (const juce::URL&) { ++opened; });
    logo.setSize (130, 36);
    ASSERT_EQ (logo.getNumChildComponents(), 1);
    bool self = true, children = true;
    logo.getChildComponent (0)->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    const juce::MouseEvent up (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &logo, &logo,
                               juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false);
    logo.mouseUp (up);
    EXPECT_EQ (opened, 1);
    EXPECT_EQ (logo.getSite().toString (false), zandorix::ZandorixImageLogoComponent::websiteUrl);
    EXPECT_TRUE (juce::String (zandorix::ZandorixImageLogoComponent::websiteUrl).startsWith ("https://"));
    const auto image = RenderHarness::snapshot (logo, 130, 36);
    bool drawn = false;
    for (int x = 0; x < 130 && !drawn; ++x)
        drawn = image.getPixelAt (x, 18).getAlpha() > 0;
    EXPECT_TRUE (drawn);
}
