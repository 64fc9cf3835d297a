#include "gui_machine/WidgetGallery.h"

#include "gui_machine/ActionButton.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/CustomComboBox.h"
#include "gui_machine/CustomTabButton.h"
#include "gui_machine/FontButton.h"
#include "gui_machine/HouseFonts.h"
#include "gui_machine/Icons.h"
#include "gui_machine/Labels.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_machine/MyTabbedButtonBar.h"
#include "gui_machine/StaticPanel.h"

namespace WidgetGallery
{
namespace
{
using Ptr = std::unique_ptr<juce::Component>;

/** A component that paints with a function and owns any children given to it. */
class Sheet : public juce::Component
{
public:
    explicit Sheet (std::function<void (juce::Graphics&, juce::Component&)> p = {}) : painter (std::move (p)) {}

    template <typename T>
    T& own (std::unique_ptr<T> child, juce::Rectangle<int> bounds)
    {
        auto& ref = *child;
        child->setBounds (bounds);
        addAndMakeVisible (*child);
        children.push_back (std::move (child));
        return ref;
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff1e1e1e));
        if (painter)
            painter (g, *this);
    }

private:
    std::function<void (juce::Graphics&, juce::Component&)> painter;
    std::vector<std::unique_ptr<juce::Component>> children;
};

LookAndFeelZandorix* houseOf (juce::Component& c) { return LookAndFeelZandorix::from (c); }

template <typename Button>
Ptr buttonStates (std::function<std::unique_ptr<Button> (int)> make, int w, int h)
{
    // normal, hovered, pressed, toggled on, disabled: one row
    auto sheet = std::make_unique<Sheet>();
    for (int i = 0; i < 5; ++i)
    {
        auto& b = sheet->own (make (i), { 4 + i * (w + 4), 4, w, h });
        if (i == 1) b.setState (juce::Button::buttonOver);
        if (i == 2) b.setState (juce::Button::buttonDown);
        if (i == 3) b.setToggleState (true, juce::dontSendNotification);
        if (i == 4) b.setEnabled (false);
    }
    return sheet;
}

const std::vector<Entry> all {
    { "ActionButton", "house push/toggle button: normal, hover, pressed, on, disabled", 324, 32, [] {
         return buttonStates<ActionButton> ([] (int i) {
             auto b = std::make_unique<ActionButton> ("Action", "");
             if (i == 3)
                 b->setHue (5);
             return b;
         }, 60, 24);
     } },
    { "CustomTabButton", "tab of a static panel: off, hover, pressed, on, disabled", 424, 32, [] {
         return buttonStates<CustomTabButton> ([] (int) { return std::make_unique<CustomTabButton> ("Mixer", ""); }, 80, 24);
     } },
    { "CustomSectionTabButton", "section tab of the editor shells", 424, 38, [] {
         return buttonStates<CustomSectionTabButton> ([] (int) { return std::make_unique<CustomSectionTabButton> ("KIT"); }, 80, 30);
     } },
    { "FontButton", "icon-font button (FontAwesome pencil)", 144, 32, [] {
         return buttonStates<FontButton> ([] (int) {
             return std::make_unique<FontButton> (juce::String::charToString ((juce::juce_wchar) 0xf044), getFontAwesome);
         }, 24, 24);
     } },
    { "TrashbinFontButton", "icon-font button with the house icon font", 144, 32, [] {
         return buttonStates<FontButton> ([] (int) {
             auto b = std::make_unique<FontButton> ("s", getFontZandorix);
             b->setColour (FontButton::backgroundColourId, juce::Colours::transparentBlack);
             b->setColour (FontButton::backgroundOnColourId, juce::Colours::transparentBlack);
             return b;
         }, 24, 24);
     } },
    { "StaticPanel", "titled static panel with a heading band", 200, 120, [] {
         auto sheet = std::make_unique<Sheet>();
         auto& panel = sheet->own (std::make_unique<Zandorix::StaticPanel>(), { 10, 10, 180, 100 });
         panel.setHeadingText ("FILTER");
         panel.setContent (std::make_unique<SmallLabel> ("Content"));
         return Ptr (std::move (sheet));
     } },
    { "CustomCallOutBox", "call-out bubble with its shadow", 220, 140, [] {
         struct Holder : juce::Component
         {
             Holder() : box (content, { 110.0f, 4.0f })
             {
                 content.setText ("Tag editor", juce::dontSendNotification);
                 addAndMakeVisible (box);
             }
             void resized() override { box.setBounds (getLocalBounds()); }
             void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
             SmallLabel content;
             CustomCallOutBox box;
         };
         return Ptr (std::make_unique<Holder>());
     } },
    { "CustomComboBox", "house combo box with a selection", 160, 30, [] {
         auto sheet = std::make_unique<Sheet>();
         auto& box = sheet->own (std::make_unique<juce::CustomComboBox>(), { 5, 5, 150, 20 });
         box.addItem ("48 kHz", 1);
         box.addItem ("96 kHz", 2);
         box.setSelectedId (1);
         return Ptr (std::move (sheet));
     } },
    { "Labels", "small, large, heading, read-out and name-editor labels", 260, 160, [] {
         auto sheet = std::make_unique<Sheet>();
         sheet->own (std::make_unique<SmallLabel> ("Small label"), { 10, 8, 120, 14 });
         sheet->own (std::make_unique<LargeLabel> ("Track"), { 10, 26, 240, 50 });
         sheet->own (std::make_unique<PanelHeadingLabel> ("PANEL HEADING"), { 10, 80, 240, 20 });
         auto& sneaky = sheet->own (std::make_unique<SneakyLabel>(), { 10, 104, 60, 14 });
         sneaky.setText ("12.5 dB", juce::dontSendNotification);
         auto& name = sheet->own (std::make_unique<LabelNameEditor>(), { 10, 124, 160, 26 });
         name.setText ("KICK 01", juce::dontSendNotification);
         return Ptr (std::move (sheet));
     } },
    { "TextBox", "free-text box in the house colours", 220, 34, [] {
         auto sheet = std::make_unique<Sheet>();
         auto& box = sheet->own (std::make_unique<TextBox>(), { 5, 4, 210, 26 });
         box.setText ("capture.wav");
         return Ptr (std::move (sheet));
     } },
    { "FrameworkButtons", "framework text button, toggle button and combo box in the house look", 320, 40, [] {
         auto sheet = std::make_unique<Sheet>();
         sheet->own (std::make_unique<juce::TextButton> ("Text"), { 5, 8, 70, 24 });
         auto& toggle = sheet->own (std::make_unique<juce::ToggleButton> ("Toggle"), { 85, 8, 90, 24 });
         toggle.setToggleState (true, juce::dontSendNotification);
         auto& combo = sheet->own (std::make_unique<juce::ComboBox>(), { 185, 8, 130, 24 });
         combo.addItem ("First", 1);
         combo.setSelectedId (1, juce::dontSendNotification);
         return Ptr (std::move (sheet));
     } },
    { "ScrollBar", "scroll bar track and thumb", 60, 120, [] {
         auto sheet = std::make_unique<Sheet>();
         auto& bar = sheet->own (std::make_unique<juce::ScrollBar> (true), { 27, 10, 6, 100 });
         bar.setRangeLimits (0.0, 100.0);
         bar.setCurrentRange (20.0, 30.0);
         bar.setAutoHide (false);
         return Ptr (std::move (sheet));
     } },
    { "TabbedButtonBar", "framework tab bar, front tab and others", 300, 30, [] {
         auto sheet = std::make_unique<Sheet>();
         auto& bar = sheet->own (std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop), { 0, 0, 300, 30 });
         bar.addTab ("Kit", juce::Colour (0xff2b2b2b), -1);
         bar.addTab ("Sound", juce::Colour (0xff2b2b2b), -1);
         bar.addTab ("Effects", juce::Colour (0xff2b2b2b), -1);
         bar.setCurrentTabIndex (1);
         return Ptr (std::move (sheet));
     } },
    { "MyTabbedButtonBar", "house tab bar, tabs at the top, depth 22, row ending before the right edge", 300, 22, [] {
         auto sheet = std::make_unique<Sheet>();
         auto& bar = sheet->own (std::make_unique<MyTabbedButtonBar> (MyTabbedButtonBar::TabsAtTop), { 0, 0, 300, 22 });
         bar.addTab ("Sound", juce::Colour (0xff2b2b2b));
         bar.addTab ("Sample", juce::Colour (0xff2b2b2b));
         bar.addTab ("Filter", juce::Colour (0xff2b2b2b));
         bar.setCurrentTabIndex (1);
         return Ptr (std::move (sheet));
     } },
    { "PopupMenuItems", "popup menu background, items, tick, highlight, separator, sub-menu", 180, 130, [] {
         return Ptr (std::make_unique<Sheet> ([] (juce::Graphics& g, juce::Component& c) {
             auto* lf = houseOf (c);
             if (lf == nullptr)
                 return;
             lf->drawPopupMenuBackground (g, c.getWidth(), c.getHeight());
             struct Item { const char* text; bool sep, active, highlighted, ticked, sub; };
             const Item items[] = { { "Normal", false, true, false, false, false },
                                    { "Highlighted", false, true, true, false, false },
                                    { "Ticked", false, true, false, true, false },
                                    { "", true, true, false, false, false },
                                    { "Inactive", false, false, true, false, false },
                                    { "Sub-menu", false, true, false, false, true } };
             int y = 2;
             for (const auto& it : items)
             {
                 const int h = it.sep ? 8 : 22;
                 lf->drawPopupMenuItem (g, { 1, y, c.getWidth() - 2, h }, it.sep, it.active, it.highlighted, it.ticked,
                                        it.sub, it.text, it.highlighted ? "Ctrl+H" : "", nullptr, nullptr);
                 y += h;
             }
         }));
     } },
    { "Tooltip", "tooltip box", 180, 40, [] {
         return Ptr (std::make_unique<Sheet> ([] (juce::Graphics& g, juce::Component& c) {
             if (auto* lf = houseOf (c))
                 lf->drawTooltip (g, "Click and hold to preview", c.getWidth(), c.getHeight());
         }));
     } },
    { "TableHeader", "table header with a sorted column", 260, 26, [] {
         auto sheet = std::make_unique<Sheet>();
         auto& header = sheet->own (std::make_unique<juce::TableHeaderComponent>(), { 0, 0, 260, 26 });
         header.addColumn ("Name", 1, 120);
         header.addColumn ("Size", 2, 80);
         header.addColumn ("Type", 3, 60);
         header.setSortColumnId (2, true);
         return Ptr (std::move (sheet));
     } },
    { "DocumentWindowTitleBar", "title bar with its close, maximise and minimise glyphs", 320, 26, [] {
         return Ptr (std::make_unique<Sheet> ([] (juce::Graphics& g, juce::Component& c) {
             auto* lf = houseOf (c);
             if (lf == nullptr)
                 return;
             juce::DocumentWindow window ("Korrim", juce::Colour (0xff646464), 0, false);
             lf->drawDocumentWindowTitleBar (window, g, c.getWidth(), c.getHeight(), 4, c.getWidth() - 100, nullptr, true);
             int x = c.getWidth();
             for (int type : { 4, 2, 1 })
             {
                 std::unique_ptr<juce::Button> b (lf->createDocumentWindowButton (type));
                 x -= 31;
                 b->setBounds (x, 0, 31, c.getHeight());
                 juce::Graphics::ScopedSaveState state (g);
                 g.setOrigin (b->getPosition());
                 b->paintEntireComponent (g, true);
             }
         }));
     } },
    { "Misc", "corner resizer, resizer bar, progress bar", 200, 60, [] {
         return Ptr (std::make_unique<Sheet> ([] (juce::Graphics& g, juce::Component& c) {
             auto* lf = houseOf (c);
             if (lf == nullptr)
                 return;
             {
                 juce::Graphics::ScopedSaveState s (g);
                 g.setOrigin ({ 170, 30 });
                 lf->drawCornerResizer (g, 20, 20, false, false);
             }
             {
                 juce::Graphics::ScopedSaveState s (g);
                 g.setOrigin ({ 10, 5 });
                 lf->drawStretchableLayoutResizerBar (g, 10, 50, true, true, false);
             }
             double progress = 0.6;
             juce::ProgressBar bar (progress);
             bar.setSize (120, 12);
             juce::Graphics::ScopedSaveState s (g);
             g.setOrigin ({ 35, 24 });
             lf->drawProgressBar (g, bar, 120, 12, 0.6, "60%");
         }));
     } },
    { "IconLibrary", "every vector icon, and the play icon as the preview button draws it", 400, 90, [] {
         return Ptr (std::make_unique<Sheet> ([] (juce::Graphics& g, juce::Component&) {
             int i = 0;
             for (const auto& icon : getIconLibrary())
             {
                 const juce::Rectangle<float> cell ((float) (4 + (i % 19) * 21), (float) (6 + (i / 19) * 42), 18.0f, 18.0f);
                 auto p = *icon.path;
                 const bool closed = icon.path == &playIconPath || icon.path == &dropDownArrowIconPath
                                  || icon.path == &smallDropDownArrowIconPath || icon.path == &folderIconPath
                                  || icon.path == &padlockBodyIconPath;
                 // Scale the icon's drawing box, not the path's own bounds, so thin strokes keep their place.
                 const auto bounds = p.getBounds();
                 const auto box = bounds.getY() > 1000.0f ? juce::Rectangle<float> (0.0f, 1031.0f, 30.0f, 21.0f)
                                : bounds.getRight() <= 1.1f ? juce::Rectangle<float> (0.0f, 0.0f, 1.1f, 1.1f)
                                                            : juce::Rectangle<float> (0.0f, 0.0f, 16.0f, 16.0f);
                 p.applyTransform (juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (box, cell));
                 g.setColour (juce::Colour (0xfff0f0f0));
                 if (closed)
                     g.fillPath (p);
                 else
                     g.strokePath (p, juce::PathStrokeType (1.2f));
                 ++i;
             }
         }));
     } },
    { "IconFonts", "house icon font glyphs and FontAwesome samples", 400, 70, [] {
         return Ptr (std::make_unique<Sheet> ([] (juce::Graphics& g, juce::Component& c) {
             juce::String house;
             for (juce::juce_wchar ch = '0'; ch <= ';'; ++ch)
                 house << juce::String::charToString (ch);
             for (juce::juce_wchar ch = 'A'; ch <= '~'; ++ch)
                 house << juce::String::charToString (ch);
             g.setColour (juce::Colour (0xfff0f0f0));
             g.setFont (getFontZandorix (14.0f));
             g.drawFittedText (house, 4, 2, c.getWidth() - 8, 36, juce::Justification::centredLeft, 2, 1.0f);
             juce::String awesome;
             for (juce::juce_wchar ch : { 0xf044, 0xf106, 0xf107, 0xf00c, 0xf00d, 0xf04b, 0xf1f8, 0xf013 })
                 awesome << juce::String::charToString (ch) << " ";
             g.setFont (getFontAwesome (18.0f));
             g.drawText (awesome, 4, 40, c.getWidth() - 8, 26, juce::Justification::centredLeft, false);
         }));
     } },
    { "SvgIcon", "embedded SVG scaled to fit and centred", 120, 60, [] {
         static const char svg[] = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">)"
                                   R"(<circle cx="10" cy="10" r="9" fill="#2dbc95"/><rect x="6" y="6" width="8" height="8" fill="#1e1e1e"/></svg>)";
         auto sheet = std::make_unique<Sheet>();
         sheet->own (std::make_unique<SvgIcon> (svg, sizeof (svg) - 1), { 0, 0, 120, 60 });
         return Ptr (std::move (sheet));
     } },
    { "Palette", "the sixteen hues, four shades each", 320, 80, [] {
         return Ptr (std::make_unique<Sheet> ([] (juce::Graphics& g, juce::Component& c) {
             auto* lf = houseOf (c);
             if (lf == nullptr)
                 return;
             for (int hue = 0; hue < LookAndFeelZandorix::numHues; ++hue)
             {
                 const auto& s = lf->getHueShades (hue);
                 const juce::Colour shades[] = { s.bright, s.medium, s.dark, s.darkest };
                 for (int k = 0; k < 4; ++k)
                 {
                     g.setColour (shades[k]);
                     g.fillRect (hue * 20, k * 20, 20, 20);
                 }
             }
         }));
     } },
};
} // namespace

const std::vector<Entry>& entries() { return all; }

const Entry* find (const juce::String& name)
{
    for (const auto& e : all)
        if (name == e.name)
            return &e;
    return nullptr;
}

} // namespace WidgetGallery
