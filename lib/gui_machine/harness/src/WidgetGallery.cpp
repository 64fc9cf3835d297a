/*
 * Builds the list of widget samples that can be looked up by name and rendered without the
 * application around them. An entry stores a size and a function; calling the function builds the
 * widget with fake content, mostly on a Sheet that paints a dark background and owns its children.
 * The returned component has no size yet: the caller gives it the entry's width and height, for
 * which the fixed child positions are laid out. Button and knob samples share helpers that put
 * variants in one row, and samples of pure look-and-feel drawing paint through the house look and
 * feel directly.
 */
#include "gui_harness/WidgetGallery.h"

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
#include "gui_machine/BaseKnob.h"
#include "gui_machine/HouseButtons.h"
#include "gui_machine/IconFontButtons.h"
#include "gui_machine/Sliders.h"
#include "gui_machine/ValueTexts.h"
#include "gui_machine/DrawnRotarySliders.h"
#include "gui_machine/GraphComponents.h"
#include "gui_machine/MyTabbedComponent.h"
#include "gui_machine/RadioButtonSelector.h"
#include "gui_machine/SeparatedTabs.h"
#if TL_GUI_LEVEL_METERS
#include "gui_machine/PlainLevelMeter.h"
#endif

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

    // Takes the child over, places and shows it, and returns it with its concrete type, so an
    // entry can go on setting it up after the move. The reference is valid for as long as the
    // sheet lives.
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
        // The background is filled first, so a snapshot has no transparent parts; then comes the
        // painter, and the framework draws the children on top of both.
        g.fillAll (juce::Colour (0xff1e1e1e));
        // The painter gets the sheet itself, from which it reads the size and the look and feel at
        // paint time. A sheet made without a painter shows only its children.
        if (painter)
            painter (g, *this);
    }

private:
    std::function<void (juce::Graphics&, juce::Component&)> painter;
    std::vector<std::unique_ptr<juce::Component>> children;
};

// The house look and feel in force for a component. The painters below test the result for null,
// and in that case most leave just the background.
LookAndFeelZandorix* houseOf (juce::Component& c) { return LookAndFeelZandorix::from (c); }

// Five buttons from `make`, which gets the index so that it can vary one of them. The row needs a
// width of 5 * (w + 4) + 4 and a height of h + 8: buttons of 60 x 24 fill an entry of 324 x 32. A
// change of w or h has to be carried over to the entry's size.
template <typename Button>
Ptr buttonStates (std::function<std::unique_ptr<Button> (int)> make, int w, int h)
{
    // normal, hovered, pressed, toggled on, disabled: one row
    auto sheet = std::make_unique<Sheet>();
    for (int i = 0; i < 5; ++i)
    {
        auto& b = sheet->own (make (i), { 4 + i * (w + 4), 4, w, h });
        // The states are set after own() has shown the button, because a juce::Button works out
        // its state from the mouse again when its visibility changes.
        if (i == 1)
            b.setState (juce::Button::buttonOver);
        if (i == 2)
            b.setState (juce::Button::buttonDown);
        // Without a notification, so that showing the "on" state runs no click handler.
        if (i == 3)
            b.setToggleState (true, juce::dontSendNotification);
        if (i == 4)
            b.setEnabled (false);
    }
    return sheet;
}

/** Knobs in a row, the i-th made by `make (i)`. */
Ptr knobRow (int count, int w, int h, std::function<std::unique_ptr<BaseKnob> (int)> make)
{
    // Same spacing as in buttonStates(): count * (w + 4) + 4 wide and h + 8 high, so eight knobs
    // of 44 x 60 need 388 x 68.
    auto sheet = std::make_unique<Sheet>();
    for (int i = 0; i < count; ++i)
        sheet->own (make (i), { 4 + i * (w + 4), 4, w, h });
    return sheet;
}

// Built once during static initialisation and constant from then on. It holds only functions, so
// no component or font is created until an entry's create() is called, which lets the list be read
// without a running user interface. Being a static object, it must not be used from another file's
// static initialisers, whose order against this one is not fixed.
const std::vector<Entry> all
{
    { "ActionButton", "house push/toggle button: normal, hover, pressed, on, disabled", 324, 32,
      []
      {
          return buttonStates<ActionButton> (
              [] (int i)
              {
                  // Only the fourth button, the one buttonStates() toggles on, gets a hue of its
                  // own; the others show the default.
                  auto b = std::make_unique<ActionButton> ("Action", "");
                  if (i == 3)
                      b->setHue (5);
                  return b;
              },
              60, 24);
      } },
        { "CustomTabButton", "tab of a static panel: off, hover, pressed, on, disabled", 424, 32,
          [] { return buttonStates<CustomTabButton> ([] (int) { return std::make_unique<CustomTabButton> ("Mixer", ""); }, 80, 24); } },
        { "CustomSectionTabButton", "section tab of the editor shells", 424, 38,
          [] {
              // A height of 30 plus the margin of 4 above and below gives the entry's 38.
              return buttonStates<CustomSectionTabButton> ([] (int) { return std::make_unique<CustomSectionTabButton> ("KIT"); }, 80, 30);
          } },
        { "FontButton", "icon-font button (FontAwesome pencil)", 144, 32,
          []
          {
              // The icon is a character from the private use area, so it shows as a pencil only in
              // the icon font. The font is passed as a function, not as a finished font object.
              return buttonStates<FontButton> (
                  [] (int)
                  { return std::make_unique<FontButton> (juce::String::charToString ((juce::juce_wchar) 0xf044), getFontAwesome); },
                  24, 24);
          } },
        { "TrashbinFontButton", "icon-font button with the house icon font", 144, 32,
          []
          {
              return buttonStates<FontButton> (
                  [] (int)
                  {
                      // The letter selects a glyph of the house icon font. Both background
                      // colours, off and on, are made transparent, so the toggled button too shows
                      // the sheet behind its icon.
                      auto b = std::make_unique<FontButton> ("s", getFontZandorix);
                      b->setColour (FontButton::backgroundColourId, juce::Colours::transparentBlack);
                      b->setColour (FontButton::backgroundOnColourId, juce::Colours::transparentBlack);
                      return b;
                  },
                  24, 24);
          } },
        { "StaticPanel", "titled static panel with a heading band", 200, 120,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              // A margin of 10 on all sides: 180 x 100 in an entry of 200 x 120.
              auto& panel = sheet->own (std::make_unique<Zandorix::StaticPanel>(), { 10, 10, 180, 100 });
              panel.setHeadingText ("FILTER");
              panel.setContent (std::make_unique<SmallLabel> ("Content"));
              return Ptr (std::move (sheet));
          } },
        { "CustomCallOutBox", "call-out bubble with its shadow", 220, 140,
          []
          {
              // A component of its own instead of a Sheet, because the box has to follow the size
              // of its parent, and a Sheet leaves its children where own() put them.
              struct Holder : juce::Component
              {
                  // The point is half the entry's width of 220, close to the top edge, so it has
                  // to move along if the entry is made wider or narrower. Only the box is added
                  // here; the label is handed to the box.
                  Holder() : box (content, { 110.0f, 4.0f })
                  {
                      content.setText ("Tag editor", juce::dontSendNotification);
                      addAndMakeVisible (box);
                  }
                  void resized() override { box.setBounds (getLocalBounds()); }
                  void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff2b2b2b)); }
                  // Declared before the box, which takes it in its constructor: members are built
                  // in this order and destroyed in reverse, so the label outlives the box.
                  SmallLabel content;
                  CustomCallOutBox box;
              };
              return Ptr (std::make_unique<Holder>());
          } },
        { "CustomComboBox", "house combo box with a selection", 160, 30,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto& box = sheet->own (std::make_unique<juce::CustomComboBox>(), { 5, 5, 150, 20 });
              // Item ids start at 1, because a combo box uses 0 for "nothing selected".
              box.addItem ("48 kHz", 1);
              box.addItem ("96 kHz", 2);
              box.setSelectedId (1);
              return Ptr (std::move (sheet));
          } },
        { "Labels", "small, large, heading, read-out and name-editor labels", 260, 160,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              // The labels stand below one another with gaps of 4 to 6 pixels, and the last one
              // ends at 150 of the entry's 160. A taller label needs the following ones moved
              // down.
              sheet->own (std::make_unique<SmallLabel> ("Small label"), { 10, 8, 120, 14 });
              sheet->own (std::make_unique<LargeLabel> ("Track"), { 10, 26, 240, 50 });
              sheet->own (std::make_unique<PanelHeadingLabel> ("PANEL HEADING"), { 10, 80, 240, 20 });
              auto& sneaky = sheet->own (std::make_unique<SneakyLabel>(), { 10, 104, 60, 14 });
              sneaky.setText ("12.5 dB", juce::dontSendNotification);
              auto& name = sheet->own (std::make_unique<LabelNameEditor>(), { 10, 124, 160, 26 });
              name.setText ("KICK 01", juce::dontSendNotification);
              return Ptr (std::move (sheet));
          } },
        { "TextBox", "free-text box in the house colours", 220, 34,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto& box = sheet->own (std::make_unique<TextBox>(), { 5, 4, 210, 26 });
              // The text is longer than a usual number field but fits the box, so the normal look
              // is shown and not a scrolled or cut one.
              box.setText ("capture.wav");
              return Ptr (std::move (sheet));
          } },
        { "FrameworkButtons", "framework text button, toggle button and combo box in the house look", 320, 40,
          []
          {
              // Plain framework classes, not the house ones, so what shows here is the drawing
              // that the look and feel in force supplies for them.
              auto sheet = std::make_unique<Sheet>();
              sheet->own (std::make_unique<juce::TextButton> ("Text"), { 5, 8, 70, 24 });
              auto& toggle = sheet->own (std::make_unique<juce::ToggleButton> ("Toggle"), { 85, 8, 90, 24 });
              // Toggled on, since the tick is the part of a toggle button that would otherwise not
              // be drawn.
              toggle.setToggleState (true, juce::dontSendNotification);
              auto& combo = sheet->own (std::make_unique<juce::ComboBox>(), { 185, 8, 130, 24 });
              combo.addItem ("First", 1);
              combo.setSelectedId (1, juce::dontSendNotification);
              return Ptr (std::move (sheet));
          } },
        { "ScrollBar", "scroll bar track and thumb", 60, 120,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              // Six pixels wide at x 27, which centres the bar in the entry's 60. The argument
              // true makes it vertical.
              auto& bar = sheet->own (std::make_unique<juce::ScrollBar> (true), { 27, 10, 6, 100 });
              bar.setRangeLimits (0.0, 100.0);
              // Start and length, not start and end: the thumb covers 20 to 50 of the 100, leaving
              // track visible above and below it.
              bar.setCurrentRange (20.0, 30.0);
              bar.setAutoHide (false);
              return Ptr (std::move (sheet));
          } },
        { "TabbedButtonBar", "framework tab bar, front tab and others", 300, 30,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto& bar = sheet->own (std::make_unique<juce::TabbedButtonBar> (juce::TabbedButtonBar::TabsAtTop), { 0, 0, 300, 30 });
              // An index of -1 appends the tab, so the tabs stand in the order of these calls.
              bar.addTab ("Kit", juce::Colour (0xff2b2b2b), -1);
              bar.addTab ("Sound", juce::Colour (0xff2b2b2b), -1);
              bar.addTab ("Effects", juce::Colour (0xff2b2b2b), -1);
              // The middle tab is put in front, so the sample shows how a front tab meets its
              // neighbours on both sides.
              bar.setCurrentTabIndex (1);
              return Ptr (std::move (sheet));
          } },
        { "MyTabbedButtonBar", "house tab bar, tabs at the top, depth 22, row ending before the right edge", 300, 22,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              // The bar fills the whole entry, so its depth is the entry's height of 22.
              auto& bar = sheet->own (std::make_unique<MyTabbedButtonBar> (MyTabbedButtonBar::TabsAtTop), { 0, 0, 300, 22 });
              bar.addTab ("Sound", juce::Colour (0xff2b2b2b));
              bar.addTab ("Sample", juce::Colour (0xff2b2b2b));
              bar.addTab ("Filter", juce::Colour (0xff2b2b2b));
              // The index counts from 0, so "Sample" is in front with a tab on either side.
              bar.setCurrentTabIndex (1);
              return Ptr (std::move (sheet));
          } },
        { "PopupMenuItems", "popup menu background, items, tick, highlight, separator, sub-menu", 180, 130,
          []
          {
              // The menu is drawn by calling the look and feel item by item. No real menu is
              // opened, so there is no extra desktop window to catch and no mouse position that
              // could change the picture.
              return Ptr (std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component& c)
                  {
                      auto* lf = houseOf (c);
                      if (lf == nullptr)
                          return;
                      lf->drawPopupMenuBackground (g, c.getWidth(), c.getHeight());
                      struct Item
                      {
                          const char* text;
                          bool sep, active, highlighted, ticked, sub;
                      };
                      // The flags follow the order of the struct: separator, active, highlighted,
                      // ticked, sub-menu. The inactive item is also marked highlighted, which
                      // shows how the two combine.
                      const Item items[] = {
                          { "Normal", false, true, false, false, false },   { "Highlighted", false, true, true, false, false },
                          { "Ticked", false, true, false, true, false },    { "", true, true, false, false, false },
                          { "Inactive", false, false, true, false, false }, { "Sub-menu", false, true, false, false, true }
                      };
                      int y = 2;
                      for (const auto& it : items)
                      {
                          // Five items of 22 and a separator of 8, starting at y 2, end at 120,
                          // within the entry's 130. A further item of 22 would not fit without a
                          // larger entry.
                          const int h = it.sep ? 8 : 22;
                          // Highlighted items also get a shortcut text, so the right-hand column
                          // is drawn for "Highlighted" and "Inactive" and stays empty for the
                          // others.
                          lf->drawPopupMenuItem (g, { 1, y, c.getWidth() - 2, h }, it.sep, it.active, it.highlighted, it.ticked, it.sub,
                                                 it.text, it.highlighted ? "Ctrl+H" : "", nullptr, nullptr);
                          y += h;
                      }
                  }));
          } },
        { "Tooltip", "tooltip box", 180, 40,
          []
          {
              return Ptr (std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component& c)
                  {
                      // The look and feel draws the tooltip straight onto the sheet at the sheet's
                      // full size, so no tooltip window and no waiting for a hover are needed.
                      if (auto* lf = houseOf (c))
                          lf->drawTooltip (g, "Click and hold to preview", c.getWidth(), c.getHeight());
                  }));
          } },
        { "TableHeader", "table header with a sorted column", 260, 26,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto& header = sheet->own (std::make_unique<juce::TableHeaderComponent>(), { 0, 0, 260, 26 });
              // The columns take 120 + 80 + 60 = 260 pixels, just the width of the entry. The ids
              // 1 to 3 are nonzero because a table header uses 0 for "no column".
              header.addColumn ("Name", 1, 120);
              header.addColumn ("Size", 2, 80);
              header.addColumn ("Type", 3, 60);
              // Sorts by the column with id 2, "Size", forwards, so the sort arrow is part of the
              // picture.
              header.setSortColumnId (2, true);
              return Ptr (std::move (sheet));
          } },
        { "DocumentWindowTitleBar", "title bar with its close, maximise and minimise glyphs", 320, 26,
          []
          {
              return Ptr (std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component& c)
                  {
                      auto* lf = houseOf (c);
                      if (lf == nullptr)
                          return;
                      // Serves only as the window argument of the drawing call. It asks for no
                      // buttons and is not put on the desktop, so it needs no display of its own.
                      juce::DocumentWindow window ("Korrim", juce::Colour (0xff646464), 0, false);
                      // The title may use x 4 to 224 of the 320, which ends just before the
                      // leftmost button at 227.
                      lf->drawDocumentWindowTitleBar (window, g, c.getWidth(), c.getHeight(), 4, c.getWidth() - 100, nullptr, true);
                      int x = c.getWidth();
                      // The framework's values for the close, maximise and minimise buttons,
                      // placed from the right edge inwards: at x 289, 258 and 227 for a width of
                      // 320.
                      for (int type : { 4, 2, 1 })
                      {
                          // The look and feel returns a new button that the caller owns; the
                          // unique_ptr deletes it at the end of the round.
                          std::unique_ptr<juce::Button> b (lf->createDocumentWindowButton (type));
                          x -= 31;
                          b->setBounds (x, 0, 31, c.getHeight());
                          // The button has no parent that would place it, so the origin is moved
                          // by hand. The saved state undoes the move, as the shifts would
                          // otherwise add up from button to button.
                          juce::Graphics::ScopedSaveState state (g);
                          g.setOrigin (b->getPosition());
                          b->paintEntireComponent (g, true);
                      }
                  }));
          } },
        { "Misc", "corner resizer, resizer bar, progress bar", 200, 60,
          []
          {
              return Ptr (std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component& c)
                  {
                      auto* lf = houseOf (c);
                      if (lf == nullptr)
                          return;
                      {
                          // Each part is drawn at its own origin within a saved state, so that the
                          // next setOrigin() starts from the sheet's corner again.
                          juce::Graphics::ScopedSaveState s (g);
                          g.setOrigin ({ 170, 30 });
                          lf->drawCornerResizer (g, 20, 20, false, false);
                      }
                      {
                          juce::Graphics::ScopedSaveState s (g);
                          g.setOrigin ({ 10, 5 });
                          // Drawn as a vertical bar with the mouse over it and not dragged, while
                          // the corner resizer above is drawn without the mouse.
                          lf->drawStretchableLayoutResizerBar (g, 10, 50, true, true, false);
                      }
                      // A juce::ProgressBar keeps a reference to this variable, so it has to be
                      // declared first and outlive the bar. The drawing call gets the same value
                      // as a number of its own.
                      double progress = 0.6;
                      juce::ProgressBar bar (progress);
                      bar.setSize (120, 12);
                      juce::Graphics::ScopedSaveState s (g);
                      g.setOrigin ({ 35, 24 });
                      lf->drawProgressBar (g, bar, 120, 12, 0.6, "60%");
                  }));
          } },
        { "IconLibrary", "every vector icon, and the play icon as the preview button draws it", 400, 90,
          []
          {
              return Ptr (std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component&)
                  {
                      int i = 0;
                      for (const auto& icon : getIconLibrary())
                      {
                          // Nineteen cells of 21 pixels fill a row: the last starts at 382 and
                          // ends at 400, the entry's width. Index 20 lands in the second row at
                          // (25, 48). The height of 90 has room for two rows, so more than 38
                          // icons need a taller entry.
                          const juce::Rectangle<float> cell ((float) (4 + (i % 19) * 21), (float) (6 + (i / 19) * 42), 18.0f, 18.0f);
                          // A copy, because the transform below would otherwise change the shared
                          // icon itself.
                          auto p = *icon.path;
                          // Icons are told apart by the address of their path. Those listed here
                          // are solid shapes and get filled, and the rest are stroked as line
                          // drawings. A new solid icon has to be added to this list, or it appears
                          // as an outline.
                          const bool closed = icon.path == &playIconPath || icon.path == &dropDownArrowIconPath ||
                                              icon.path == &smallDropDownArrowIconPath || icon.path == &folderIconPath ||
                                              icon.path == &padlockBodyIconPath;
                          // Scale the icon's drawing box, not the path's own bounds, so thin strokes keep their place.
                          const auto bounds = p.getBounds();
                          // The drawing box is picked from where the path lies: far down at y
                          // above 1000, inside a unit square, or otherwise in a 16 x 16 box. An
                          // icon drawn in yet another box needs a case of its own.
                          const auto box = bounds.getY() > 1000.0f     ? juce::Rectangle<float> (0.0f, 1031.0f, 30.0f, 21.0f)
                                           : bounds.getRight() <= 1.1f ? juce::Rectangle<float> (0.0f, 0.0f, 1.1f, 1.1f)
                                                                       : juce::Rectangle<float> (0.0f, 0.0f, 16.0f, 16.0f);
                          // The proportions are kept and the box is centred: a 30 x 21 box scales
                          // by 0.6 to 18 x 12.6 and leaves 2.7 above and below. Scaling comes
                          // before stroking, so the lines are 1.2 thick at any icon scale.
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
        { "IconFonts", "house icon font glyphs and FontAwesome samples", 400, 70,
          []
          {
              return Ptr (std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component& c)
                  {
                      juce::String house;
                      // Collects two runs of characters, '0' to ';' and 'A' to '~', which makes 12
                      // + 62 = 74 glyphs. The characters between the runs are left out.
                      for (juce::juce_wchar ch = '0'; ch <= ';'; ++ch)
                          house << juce::String::charToString (ch);
                      for (juce::juce_wchar ch = 'A'; ch <= '~'; ++ch)
                          house << juce::String::charToString (ch);
                      g.setColour (juce::Colour (0xfff0f0f0));
                      g.setFont (getFontZandorix (14.0f));
                      // At most two lines, and a minimum horizontal scale of 1.0 forbids squeezing
                      // the glyphs to make them fit, so they keep their true shapes.
                      g.drawFittedText (house, 4, 2, c.getWidth() - 8, 36, juce::Justification::centredLeft, 2, 1.0f);
                      juce::String awesome;
                      // A space follows each icon so that neighbours can be told apart. The row
                      // starts at y 40, below the 36 pixels given to the house font from y 2.
                      for (juce::juce_wchar ch : { 0xf044, 0xf106, 0xf107, 0xf00c, 0xf00d, 0xf04b, 0xf1f8, 0xf013 })
                          awesome << juce::String::charToString (ch) << " ";
                      g.setFont (getFontAwesome (18.0f));
                      g.drawText (awesome, 4, 40, c.getWidth() - 8, 26, juce::Justification::centredLeft, false);
                  }));
          } },
        { "SvgIcon", "embedded SVG scaled to fit and centred", 120, 60,
          []
          {
              // Static storage keeps the text valid for as long as any icon made from it.
              static const char svg[] =
                  R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">)"
                  R"(<circle cx="10" cy="10" r="9" fill="#2dbc95"/><rect x="6" y="6" width="8" height="8" fill="#1e1e1e"/></svg>)";
              auto sheet = std::make_unique<Sheet>();
              // The size leaves out the terminating zero that sizeof counts. A square drawing in
              // an area twice as wide as high shows both the scaling and the centring.
              sheet->own (std::make_unique<SvgIcon> (svg, sizeof (svg) - 1), { 0, 0, 120, 60 });
              return Ptr (std::move (sheet));
          } },
        { "Palette", "the sixteen hues, four shades each", 320, 80,
          []
          {
              return Ptr (std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component& c)
                  {
                      auto* lf = houseOf (c);
                      if (lf == nullptr)
                          return;
                      // One column per hue and one row per shade, in squares of 20: the dark shade
                      // of hue 3 is at (60, 40). Sixteen columns fill the entry's 320, so a larger
                      // numHues needs a wider entry.
                      for (int hue = 0; hue < LookAndFeelZandorix::numHues; ++hue)
                      {
                          const auto& s = lf->getHueShades (hue);
                          // Ordered from the lightest name to the darkest, which gives the rows
                          // from top to bottom.
                          const juce::Colour shades[] = { s.bright, s.medium, s.dark, s.darkest };
                          for (int k = 0; k < 4; ++k)
                          {
                              g.setColour (shades[k]);
                              g.fillRect (hue * 20, k * 20, 20, 20);
                          }
                      }
                  }));
          } },
        { "ColorfulActionButton", "hue-filled choice button: normal, hover, pressed, on, disabled", 324, 32,
          []
          {
              return buttonStates<ColorfulActionButton> (
                  [] (int)
                  {
                      auto b = std::make_unique<ColorfulActionButton> ("Choice", "");
                      // All five buttons get the hue, so the sample shows what hover, press and
                      // disabling do to the same colour.
                      b->setHue (3);
                      return b;
                  },
                  60, 24);
          } },
        { "FontActionButton", "action button with its own font: normal, hover, pressed, on, disabled", 164, 32,
          []
          {
              return buttonStates<FontActionButton> (
                  [] (int)
                  {
                      auto b = std::make_unique<FontActionButton> (juce::String::charToString ((juce::juce_wchar) 0xf04b));
                      // The font is a public field set after construction; the label is an icon
                      // character that needs this font to be drawn as a symbol.
                      b->font = getFontAwesome (14.0f);
                      b->setHue (5);
                      return b;
                  },
                  28, 24);
          } },
        { "PreviewButton", "play button of sample lists: normal, hover, pressed, on, disabled", 144, 32,
          [] { return buttonStates<PreviewButton> ([] (int) { return std::make_unique<PreviewButton>(); }, 24, 24); } },
        { "TextToggleButton", "toggling text button: normal, hover, pressed, on, disabled", 324, 32,
          [] { return buttonStates<TextToggleButton> ([] (int) { return std::make_unique<TextToggleButton> ("Mute"); }, 60, 24); } },
        { "SceneButton", "scene button of the kit page: normal, hover, pressed, on, disabled", 324, 40,
          [] { return buttonStates<SceneButton> ([] (int i) { return std::make_unique<SceneButton> (i); }, 60, 32); } },
        { "LabeledOnOffButton", "label with a sliding switch: normal, hover, pressed, on, disabled", 524, 28,
          []
          {
              return buttonStates<LabeledOnOffButton> (
                  [] (int)
                  {
                      auto b = std::make_unique<LabeledOnOffButton> ("Sync");
                      // The hue is set for the off states too, so that any difference between them
                      // and the switched-on button comes from the state alone.
                      b->setHue (4);
                      return b;
                  },
                  100, 20);
          } },
        { "EditButton", "pencil toggle of the kit scenes: normal, hover, pressed, on, disabled", 144, 32,
          [] { return buttonStates<EditButton> ([] (int i) { return std::make_unique<EditButton> (i); }, 24, 24); } },
        { "ColourfulFontButton", "hue-filled icon-font button: normal, hover, pressed, on, disabled", 144, 32,
          []
          {
              return buttonStates<ColourfulFontButton> (
                  [] (int)
                  {
                      // Takes the character and the font function in its constructor, like
                      // FontButton, where FontActionButton has its font set as a field.
                      auto b =
                          std::make_unique<ColourfulFontButton> (juce::String::charToString ((juce::juce_wchar) 0xf0e2), getFontAwesome);
                      b->setHue (2);
                      return b;
                  },
                  24, 24);
          } },
        { "TrashbinButton", "delete button in the house icon font: normal, hover, pressed, on, disabled", 144, 32,
          []
          {
              return buttonStates<TrashbinButton> (
                  [] (int)
                  {
                      auto b = std::make_unique<TrashbinButton>();
                      // Both layout fields are set before the button gets its bounds in own(), so
                      // its first layout already uses them.
                      b->bottomInset = 0;
                      b->margin = 1;
                      return b;
                  },
                  24, 24);
          } },
        { "Knobs", "knobs: normal, highlighted, modulated, disabled, bipolar, large, list, high resolution", 388, 68,
          []
          {
              // The index picks the variant: 0 normal, 1 highlighted, 2 modulated, 3 disabled, 4
              // bipolar, 5 large, 6 list, 7 high resolution. The conditions below have to keep to
              // this order, which the entry's description repeats.
              return knobRow (8, 44, 60,
                              [] (int i) -> std::unique_ptr<BaseKnob>
                              {
                                  std::unique_ptr<BaseKnob> k;
                                  // Three of the variants need a class of their own; the other
                                  // five are the same knob in different states, which makes them
                                  // easy to compare.
                                  if (i == 4)
                                      k = std::make_unique<DuodirectionalKnob> ("Pan");
                                  else if (i == 6)
                                      k = std::make_unique<ListKnob> ("Mode", 3, filterModeText);
                                  else if (i == 7)
                                      k = std::make_unique<HighResKnob> ("Tune");
                                  else
                                      k = std::make_unique<UnidirectionalKnob> ("Level");
                                  if (i == 5)
                                      k->setSizeMode (0);
                                  // The bipolar knob gets 20, the list knob the small value 1 that
                                  // suits a short list, and the others 90.
                                  k->setKnobValue (i == 4 ? 20 : (i == 6 ? 1 : 90), juce::dontSendNotification);
                                  // setHighResValue() is not part of the base type, hence the
                                  // cast. It comes after the common setKnobValue(), so the 90 from
                                  // there cannot replace the finer value.
                                  if (auto* h = dynamic_cast<HighResKnob*> (k.get()))
                                      h->setHighResValue (17000);
                                  // Full highlight for knob 1 and half for knob 5, so that an
                                  // intermediate step of the highlight is drawn as well. These are
                                  // the values highlightedControls() in the render harness reads.
                                  k->highlight = i == 1 ? 1.0f : (i == 5 ? 0.5f : 0.0f);
                                  if (i == 2)
                                  {
                                      // The modulation fields are written directly, with a start
                                      // below zero and an end above it, so the range reaches to
                                      // both sides.
                                      k->modulationAmount = 0.15f;
                                      k->modulationStart = -0.2f;
                                      k->modulationEnd = 0.1f;
                                  }
                                  if (i == 3)
                                      k->setEnabled (false);
                                  k->setHue (i == 4 ? 3 : 9);
                                  return k;
                              });
          } },
        { "FadeSlider", "fade curve knob: fade in, flat, fade out highlighted, disabled", 196, 68,
          []
          {
              return knobRow (4, 44, 60,
                              [] (int i) -> std::unique_ptr<BaseKnob>
                              {
                                  auto k = std::make_unique<FadeSlider> ("Fade");
                                  // A negative, a zero and a positive value give the three curve
                                  // forms. The last two knobs share 48, one highlighted and one
                                  // disabled, so the same curve can be compared in both looks.
                                  k->setKnobValue (i == 0 ? -40 : (i == 1 ? 0 : 48), juce::dontSendNotification);
                                  k->highlight = i == 2 ? 1.0f : 0.0f;
                                  if (i == 3)
                                      k->setEnabled (false);
                                  return k;
                              });
          } },
        { "VerticalSlider", "titled faders: normal, highlighted, disabled", 148, 208,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              for (int i = 0; i < 3; ++i)
              {
                  // The title component takes over the slider that is made for it. Three faders 48
                  // pixels apart plus the margin of 4 give the entry's width of 148.
                  auto& fader = sheet->own (std::make_unique<VerticalSlider> ("Level", std::make_unique<VerticalSlider::ExtendedSlider>()),
                                            { 4 + i * 48, 4, 44, 200 });
                  fader.slider->setHue (i == 0 ? 9 : 5);
                  // The values are 40, 70 and 100, so the three handles stand at different
                  // heights; the disabled fader is the one at 100.
                  fader.setValue (40 + 30 * i, juce::dontSendNotification);
                  // The highlight belongs to the inner slider and not to the titled component
                  // around it, so it is set through the slider pointer.
                  fader.slider->highlight = i == 1 ? 1.0f : 0.0f;
                  if (i == 2)
                      fader.setEnabled (false);
              }
              return Ptr (std::move (sheet));
          } },
        { "TextBoxSlider", "bracketed number fields: plain, bipolar with icon, disabled text", 196, 28,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto& a = sheet->own (std::make_unique<TextBoxSlider>(), { 4, 4, 60, 20 });
              a.setValue (42);
              // The function given here supplies the icon for a value, which is why this field
              // alone has one.
              auto& b = sheet->own (std::make_unique<TextBoxSlider> (symbolPathForValue), { 68, 4, 60, 20 });
              // The range goes in before the value, so that 13 is taken against the new limits. It
              // is bipolar, with one more step below zero than above.
              b.setRange (-64, 63, 1);
              b.boxWidthMode = 1;
              b.setValue (13);
              b.setHue (3);
              auto& c = sheet->own (std::make_unique<TextBoxSlider>(), { 132, 4, 60, 20 });
              // The text is meant for the disabled state, so the field is also disabled, or it
              // would not be seen.
              c.disabledText = "Off";
              c.setEnabled (false);
              return Ptr (std::move (sheet));
          } },
        { "ModulationSlider", "value dot with a modulation range", 208, 20,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto& m = sheet->own (std::make_unique<ModulationSlider>(), { 4, 5, 200, 10 });
              m.setValue (70);
              // One limit below zero and one above, of different size, so a swapped or mirrored
              // range would show in the picture.
              m.modulationStart = -0.25f;
              m.modulationEnd = 0.2f;
              return Ptr (std::move (sheet));
          } },
        { "Led", "status light: off, then the four lit states", 176, 40,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              // State 0 is the unlit one and 1 to 4 are lit. Lights 34 pixels apart end at 172,
              // which leaves the margin of 4 in the entry's 176.
              for (int i = 0; i < 5; ++i)
                  sheet->own (std::make_unique<Led>(), { 4 + i * 34, 4, 32, 32 }).setState (i);
              return Ptr (std::move (sheet));
          } },
#if TL_GUI_LEVEL_METERS
        { "LevelMeters", "peak meters: vertical with its peak text, vertical in clip, horizontal with a hold line", 160, 120,
          []
          {
              // This entry exists only when TL_GUI_LEVEL_METERS is set, like the include it needs;
              // in other builds find() returns nullptr for its name.
              auto sheet = std::make_unique<Sheet>();
              // Writes the level, the hold line and the peak text straight into the meter, so the
              // sample needs no audio source and no timer.
              auto show = [] (PlainLevelMeter& m, float level, float hold, float db)
              {
                  m.meter->level = level;
                  m.meter->peakHold = hold;
                  m.peakDb = db;
                  m.setPeakText (db);
              };
              // Added with empty bounds at first. The real bounds follow once the peak label is
              // switched on, so the layout that the resize starts already counts the label in.
              auto& v = sheet->own (std::make_unique<PlainVerticalLevelMeter>(), {});
              v.showPeakLabel = true;
              v.peakLabel.setVisible (true);
              v.setBounds (4, 4, 30, 112);
              show (v, 60, 80, -6.2f);
              auto& c = sheet->own (std::make_unique<PlainVerticalLevelMeter>(), {});
              c.clipColour = juce::Colour (0xffdf585e);
              c.showPeakLabel = true;
              c.peakLabel.setVisible (true);
              c.setBounds (40, 4, 30, 112);
              // Level and hold are equal and the peak is above 0 dB, which together with the clip
              // colour gives the look of a clipping meter.
              show (c, 96, 96, 1.5f);
              auto& h = sheet->own (std::make_unique<PlainHorizontalLevelMeter>(), {});
              h.barThickness = 5;
              h.setBounds (76, 50, 80, 12);
              // The hold value of 55 is well above the level of 30, so the hold line stands clear
              // of the bar.
              show (h, 30, 55, -20.0f);
              return Ptr (std::move (sheet));
          } },
#endif
        { "StaticTabSet", "static panel with a row of tabs, the first one shown", 240, 110,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto set = std::make_unique<Zandorix::StaticTabSet>();
              set->setTitle ("MODULATION");
              for (auto* name : { "LFO", "ENV", "MOD" })
                  set->addTab (name, new SmallLabel (juce::String (name) + " page"));
              // The buttons come into being with addTab(), so one can be picked by its index only
              // after the loop.
              set->getTabButtons().getButton (0)->setToggleState (true, juce::dontSendNotification);
              auto& ref = sheet->own (std::move (set), { 10, 10, 220, 90 });
              // Called by hand, because the framework calls resized() only on a change of size,
              // and the buttons have to be laid out in any case.
              ref.getTabButtons().resized();
              return Ptr (std::move (sheet));
          } },
        { "RadioButtonSelector", "choice buttons in a titled row and in two columns", 220, 120,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto row = std::make_unique<RadioButtonSelector> ("Trigger");
              for (auto* t : { "Free", "Key", "Sync" })
                  row->addButton (t);
              // Index 1 is "Key", the middle choice, so the selected button has an unselected one
              // on either side. The buttons have to be added before one can be fetched.
              row->getButton (1)->setToggleState (true, juce::dontSendNotification);
              auto& r = sheet->own (std::move (row), { 4, 4, 212, 30 });
              r.setHue (3);
              auto cols = std::make_unique<RadioButtonSelector> ("Wave");
              for (auto* t : { "Tri", "Sin", "Sqr", "Saw" })
                  cols->addButton (t);
              // Layout, title position and column count are set before own() gives the bounds, so
              // the first layout already uses them. Four buttons in two columns make two rows.
              cols->layoutMode = RadioButtonSelector::columnLayout;
              cols->titlePosition = RadioButtonSelector::titleAbove;
              cols->columns = 2;
              cols->getButton (2)->setToggleState (true, juce::dontSendNotification);
              auto& c = sheet->own (std::move (cols), { 4, 40, 212, 76 });
              c.setHue (11);
              return Ptr (std::move (sheet));
          } },
        { "SeparatedTabs", "section buttons of an editor shell over their content area", 300, 90,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto bar = std::make_unique<SeparatedTabButtonBar>();
              for (auto* name : { "Kit Editor", "Sound Browser", "Settings" })
              {
                  auto* b = new CustomSectionTabButton (name);
                  b->setClickingTogglesState (true);
                  // The shared radio group makes the framework switch the other buttons off when
                  // one is switched on, so a single section is selected at a time. Toggling on a
                  // click has to be enabled for that.
                  b->setRadioGroupId (1);
                  bar->addTabButton (b);
              }
              bar->setCurrentTabIndex (1);
              sheet->own (std::move (bar), { 0, 0, 300, 30 });
              auto area = std::make_unique<SeparatedTabbedComponent>();
              for (auto* text : { "kit", "browser", "settings" })
                  area->addTab (new SmallLabel (text));
              // Nothing here connects the area to the bar, so the same index is set on both;
              // otherwise the highlighted button and the content shown would not belong together.
              area->setCurrentTabIndex (1);
              // Placed at y 30, just below the bar, and 60 high, which uses up the entry's 90.
              sheet->own (std::move (area), { 0, 30, 300, 60 });
              return Ptr (std::move (sheet));
          } },
        { "MyTabbedComponent", "house tabbed component, tabs at the top ending before the right edge", 300, 100,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto tabs = std::make_unique<MyTabbedComponent> (MyTabbedButtonBar::TabsAtTop);
              // The depth is set before the component gets its size, so the tab row and the
              // content below it are divided correctly by the first layout.
              tabs->tabDepth = 22;
              for (auto* name : { "Sound", "Tags", "Notes" })
                  tabs->addTab (name, juce::Colour (0xff1e1e1e), new SmallLabel (juce::String (name) + " content"));
              auto& t = sheet->own (std::move (tabs), { 0, 0, 300, 100 });
              // Brings "Tags" to the front, so its content is the one in the picture.
              t.setCurrentTabIndex (1);
              return Ptr (std::move (sheet));
          } },
        { "GraphParts", "grid, envelope with handles (one active) and the seven LFO shapes", 300, 150,
          []
          {
              auto sheet = std::make_unique<Sheet> (
                  [] (juce::Graphics& g, juce::Component& c)
                  {
                      auto* lf = houseOf (c);
                      // Falls back to orange without the house look and feel, so the paths are
                      // still drawn where other samples would stay empty.
                      const auto colour = lf != nullptr ? lf->getHueShades (5).bright : juce::Colours::orange;
                      // envelope of type 1 in (10, 10, 200, 90)
                      auto env = createEnvelopePath ({ 40, 60, 80, 50, 1 });
                      // Maps x from 0 to 1.03 onto 200 pixels and y from 0 to 1 onto 90, then
                      // moves by 10 each way: (0.515, 0.5) becomes (110, 55).
                      const auto toArea = juce::AffineTransform::scale (200.0f / 1.03f, 90.0f).translated (10.0f, 10.0f);
                      env.path.applyTransform (toArea);
                      g.setColour (colour);
                      g.strokePath (env.path, juce::PathStrokeType (2.0f));
                      for (size_t i = 0; i < env.handles.size(); ++i)
                      {
                          // A handle holds plain coordinates and no path, so the same mapping is
                          // done by hand. Both places must change together, or the handles leave
                          // the curve.
                          auto h = env.handles[i];
                          h.x = h.x * 200.0f / 1.03f + 10.0f;
                          h.y = h.y * 90.0f + 10.0f;
                          // The third handle is drawn as the active one, provided the envelope
                          // marks it as visible.
                          h.active = i == 2;
                          if (h.visible)
                              drawGraphHandle (h, g, colour, false);
                      }
                      for (int w = 0; w < 7; ++w)
                      {
                          auto lfo = createLfoWaveformPath ({ 0, w });
                          // A waveform is scaled to 30 x 20 and placed 40 pixels after the one
                          // before, so the seventh starts at x 250 and stays inside the 300. At y
                          // 118 the row lies below the envelope area, which ends at 100.
                          lfo.path.applyTransform (
                              juce::AffineTransform::scale (30.0f, 20.0f).translated (10.0f + (float) w * 40.0f, 118.0f));
                          g.strokePath (lfo.path, juce::PathStrokeType (1.5f));
                      }
                  });
              auto grid = std::make_unique<zandorix::LineGridComponent>();
              grid->columns = 2;
              grid->rows = 4;
              grid->linesPerColumn = 9;
              // The alpha of 0x40 is about a quarter. The grid is a child and so is painted over
              // the envelope, which has to show through it.
              grid->setColour (zandorix::LineGridComponent::gridColourId, juce::Colour (0x40f0f0f0));
              // The same rectangle as the envelope's area in the painter above; the two have to be
              // moved together.
              sheet->own (std::move (grid), { 10, 10, 200, 90 });
              return Ptr (std::move (sheet));
          } },
        { "DrawnRotarySliders", "circle, cube and overdrive sliders at mid values", 268, 100,
          []
          {
              auto sheet = std::make_unique<Sheet>();
              auto& circle = sheet->own (std::make_unique<CircleSlider>(), { 4, 4, 72, 92 });
              // The circle keeps its default hue, while the two sliders after it get one through
              // their public field.
              circle.setValue (60.0);
              auto& cube = sheet->own (std::make_unique<CubeSlider>(), { 84, 4, 100, 92 });
              // The cube slider is 100 wide and the other two 72, with gaps of 8 between them; the
              // last one ends at 264 of the entry's 268.
              cube.setValue (70.0);
              cube.hue = 3;
              auto& od = sheet->own (std::make_unique<OverdriveSlider>(), { 192, 4, 72, 92 });
              od.setValue (90.0);
              od.hue = 11;
              return Ptr (std::move (sheet));
          } },
};
} // namespace

// The list does not change after start-up, so references to it and pointers to its entries stay
// valid while the program runs.
const std::vector<Entry>& entries() { return all; }

// Compares the full name, case included, and returns the first match, so a second entry of the
// same name would not be found.
const Entry* find (const juce::String& name)
{
    for (const auto& e : all)
        if (name == e.name)
            return &e;
    return nullptr;
}

} // namespace WidgetGallery
