/*
 * One object supplies drawing, metrics, fonts and small child widgets to both the framework's
 * components and the house ones. It extends LookAndFeel_V4 and also implements the drawing
 * interfaces the house widgets declare, so a widget that asks its look-and-feel for its own
 * interface finds it here. Where a house widget mirrors a framework one, overloads that differ in
 * the widget type serve the two, and using-declarations keep inherited overloads visible. The
 * palette and colour scheme are state held by the object and read through getters. The non-virtual
 * helpers need the concrete class, which the static lookup provides or answers with nullptr.
 */
#pragma once

#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/ActionButton.h"
#include "gui_machine/BaseKnob.h"
#include "gui_machine/CustomCallOutBox.h"
#include "gui_machine/CustomComboBox.h"
#include "gui_machine/CustomTabButton.h"
#include "gui_machine/MyTabbedButtonBar.h"
#include "gui_machine/StaticPanel.h"

// A forward declaration is enough because the type appears below only as a reference; code that
// calls into the button still needs its full definition.
class FontButton;

/** One palette row: the four shades of a hue. */
struct HueShades
{
    // The struct is an aggregate, so a braced row fills the shades in this order. All four have
    // the same type, so reordering them would swap shades without a compile error.
    juce::Colour bright, medium, dark, darkest;
};

/** The one look-and-feel of every window: palette, colour scheme, colour defaults, typefaces and drawing. */
class LookAndFeelZandorix : public juce::LookAndFeel_V4,
                            public ActionButton::LookAndFeelMethods,
                            public BaseKnob::LookAndFeelMethods,
                            public CustomTabButton::LookAndFeelMethods,
                            public CustomSectionTabButton::LookAndFeelMethods,
                            public CustomCallOutBox::LookAndFeelMethods,
                            public Zandorix::StaticPanel::LookAndFeelMethods,
                            public MyTabbedButtonBar::LookAndFeelMethods,
                            public juce::CustomComboBox::LookAndFeelMethods
{
public:
    // Sizes the palette. It has to stay above 14, because row 14 is the fallback for hues outside
    // the range: hue 16 or -1 reads row 14, while hue 15 reads its own row.
    static constexpr int numHues = 16;

    LookAndFeelZandorix();
    // Components refer to a look-and-feel without owning it, so it has to outlive them or be
    // detached from them first. The framework asserts in debug builds if one is destroyed while
    // still in use.
    ~LookAndFeelZandorix() override;

    /** The house look-and-feel of a component, or nullptr when it draws with another one. */
    static LookAndFeelZandorix* from (juce::Component&);

    /** Palette row of a hue; any hue outside 0..15 reads row 14. */
    const HueShades& getHueShades (int hue) const noexcept;

    // Returns the member below, which is separate from the scheme LookAndFeel_V4 keeps for itself;
    // calling setColourScheme on the base does not change this one.
    const ColourScheme& getHouseColourScheme() const noexcept { return colourScheme; }

    /** A house text face at the house point height. */
    juce::Font houseFont (const char* typefaceName) const;

    //==============================================================================
    // Typefaces
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font&) override;

    //==============================================================================
    // Framework widgets
    int getDefaultScrollbarWidth() override;
    // The thumb's start and size run along the scrolling direction: y and height when vertical, x
    // and width otherwise. The framework passes a size of 0 when the track is too short for a
    // thumb.
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool isScrollbarVertical,
                        int thumbStartPosition, int thumbSize, bool isMouseOver, bool isMouseDown) override;

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour, bool isHighlighted,
                               bool isDown) override;
    void drawTickBox (juce::Graphics&, juce::Component&, float x, float y, float w, float h, bool ticked, bool isEnabled,
                      bool isHighlighted, bool isDown) override;

    // The framework calls this from the editor's paint and the outline method from
    // paintOverChildren, so the outline lies on top of the text and must not fill the area.
    void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;

    // The icon may be null or an invalid image, so test both before drawing it.
    void drawFileBrowserRow (juce::Graphics&, int width, int height, const juce::File&, const juce::String& filename, juce::Image* icon,
                             const juce::String& fileSizeDescription, const juce::String& fileTimeDescription, bool isDirectory,
                             bool isItemSelected, int itemIndex, juce::DirectoryContentsDisplayComponent&) override;
    // The caller takes ownership of the returned button.
    juce::Button* createFileBrowserGoUpButton() override;
    // The list arrives as a DirectoryContentsDisplayComponent, which is not itself a Component, so
    // placing it takes a dynamic_cast. The preview component is null when the browser has none.
    void layoutFileBrowserComponent (juce::FileBrowserComponent&, juce::DirectoryContentsDisplayComponent*, juce::FilePreviewComponent*,
                                     juce::ComboBox* currentPathBox, juce::TextEditor* filenameBox, juce::Button* goUpButton) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    // A separator is an item without text to draw. The icon, and the text colour when the item
    // sets none of its own, arrive as null pointers.
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawMenuBarBackground (juce::Graphics&, int width, int height, bool isMouseOverBar, juce::MenuBarComponent&) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent&, int itemIndex, const juce::String& itemText) override;
    int getPopupMenuBorderSize() override;

    // Serves the framework's combo box; the overload for juce::CustomComboBox further down has the
    // same parameters apart from the box type.
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    void drawCornerResizer (juce::Graphics&, int w, int h, bool isMouseOver, bool isMouseDragging) override;

    // The type is one of the DocumentWindow button flags (minimise, maximise, close), and the
    // window takes ownership of the result.
    juce::Button* createDocumentWindowButton (int buttonType) override;
    // A window creates just the buttons its flags ask for, so each of the three pointers can be
    // null and needs a check before it is placed.
    void positionDocumentWindowButtons (juce::DocumentWindow&, int x, int y, int w, int h, juce::Button* minimise, juce::Button* maximise,
                                        juce::Button* close, bool onLeft) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int w, int h, int titleSpaceX, int titleSpaceW,
                                     const juce::Image* icon, bool drawTitleTextOnLeft) override;

    // The tooltip window takes its size from this rectangle and hands that size to drawTooltip, so
    // both have to measure the text alike or it will be clipped or off centre.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    int getTabButtonOverlap (int tabDepth) override;
    void drawTabButton (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (juce::TabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabAreaBehindFrontButton (juce::TabbedButtonBar&, juce::Graphics&, int w, int h) override;
    // Not an override: the framework does not call it, so it serves code that holds the concrete
    // class.
    juce::TextLayout createTabTextLayout (const juce::TabBarButton&, float maxWidth, juce::Colour) const;

    juce::Rectangle<int> getPropertyComponentContentPosition (juce::PropertyComponent&) override;

    void drawTableHeaderBackground (juce::Graphics&, juce::TableHeaderComponent&) override;
    // The flags are a bit mask from TableHeaderComponent, so the sort direction has to be tested
    // with a bitwise and, not by equality.
    void drawTableHeaderColumn (juce::Graphics&, juce::TableHeaderComponent&, const juce::String& columnName, int columnId, int width,
                                int height, bool isMouseOver, bool isMouseDown, int columnFlags) override;

    // The framework's box keeps the image between paints and clears it when its outline changes,
    // so a costly shadow can be rendered while the image is null and reused afterwards.
    void drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&, juce::Image&) override;
    void paintToolbarBackground (juce::Graphics&, int width, int height, juce::Toolbar&) override;
    void drawConcertinaPanelHeader (juce::Graphics&, const juce::Rectangle<int>& area, bool isMouseOver, bool isMouseDown,
                                    juce::ConcertinaPanel&, juce::Component& panel) override;
    // The framework's bar uses progress below 0, or at 1 and above, to mean that the duration is
    // unknown. A proportional fill makes sense just inside that range: 0.25 of a 200 pixel bar is
    // 50 pixels.
    void drawProgressBar (juce::Graphics&, juce::ProgressBar&, int width, int height, double progress,
                          const juce::String& textToShow) override;
    void drawStretchableLayoutResizerBar (juce::Graphics&, int w, int h, bool isVerticalBar, bool isMouseOver,
                                          bool isMouseDragging) override;

    //==============================================================================
    // House widgets
    void drawActionButton (juce::Graphics&, ActionButton&, bool isHighlighted, bool isDown) override;
    void drawCustomTabButton (juce::Graphics&, CustomTabButton&, bool isHighlighted, bool isDown) override;
    void drawCustomSectionTabButton (juce::Graphics&, CustomSectionTabButton&, bool isHighlighted, bool isDown) override;
    void drawCallOutBoxBackground (CustomCallOutBox&, juce::Graphics&, const juce::Path&, juce::Image& cachedImage) override;
    // Declaring this overload hides the base's function of the same name, so the using-declaration
    // below brings back the version for juce::CallOutBox. The background method needs none, as
    // both of its overloads are declared in this class.
    int getCallOutBoxBorderSize (const CustomCallOutBox&) override;
    using juce::LookAndFeel_V4::getCallOutBoxBorderSize;
    void drawStaticPanel (juce::Graphics&, Zandorix::StaticPanel&, bool isMouseOver) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                       juce::CustomComboBox&) override;
    juce::Font getComboBoxFont (juce::CustomComboBox&) override;
    juce::Label* createComboBoxTextBox (juce::CustomComboBox&) override;
    void positionComboBoxText (juce::CustomComboBox&, juce::Label&) override;
    using juce::LookAndFeel_V4::createComboBoxTextBox;

    // MyTabBarButton::getActiveArea takes this space off the tab's bounds except on the bar side,
    // so a larger value also shrinks the room for text.
    int getTabButtonSpaceAroundImage (const MyTabbedButtonBar&) override;
    int getTabButtonOverlap (const MyTabbedButtonBar&, int tabDepth) override;
    int getTabButtonBestWidth (MyTabBarButton&, int tabDepth) override;
    // textArea is passed by non-const reference so that the part given to the extra component can
    // be cut from it, while the return value is that component's own bounds.
    juce::Rectangle<int> getTabButtonExtraComponentBounds (const MyTabBarButton&, juce::Rectangle<int>& textArea,
                                                           juce::Component& extraComponent) override;
    void drawTabButton (MyTabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabButtonText (MyTabBarButton&, juce::Graphics&, bool isMouseOver, bool isMouseDown) override;
    void drawTabbedButtonBarBackground (MyTabbedButtonBar&, juce::Graphics&) override;
    void drawTabAreaBehindFrontButton (MyTabbedButtonBar&, juce::Graphics&, int w, int h) override;
    // Tabs are hit-tested through this interface as well as drawn, so a change to the path can
    // also move the area that takes clicks.
    void createTabButtonShape (MyTabBarButton&, juce::Path&, bool isMouseOver, bool isMouseDown) override;
    void fillTabButtonShape (MyTabBarButton&, juce::Graphics&, const juce::Path&, bool isMouseOver, bool isMouseDown) override;
    // The signature names no bar, so one body overrides the function of both bases and cannot tell
    // them apart. MyTabbedButtonBar keeps its extras button in a unique_ptr, so return a new
    // object on each call.
    juce::Button* createTabBarExtrasButton() override; // the framework bar's and the house bar's
    using juce::LookAndFeel_V4::getTabButtonBestWidth;
    using juce::LookAndFeel_V4::getTabButtonExtraComponentBounds;
    using juce::LookAndFeel_V4::drawTabbedButtonBarBackground;
    using juce::LookAndFeel_V4::createTabButtonShape;
    using juce::LookAndFeel_V4::fillTabButtonShape;
    using juce::LookAndFeel_V4::getTabButtonSpaceAroundImage;
    using juce::LookAndFeel_V4::getTabButtonOverlap;
    using juce::LookAndFeel_V4::drawTabButton;
    using juce::LookAndFeel_V4::drawTabButtonText;
    using juce::LookAndFeel_V4::drawTabAreaBehindFrontButton;

    // Knobs and sliders
    void drawKnobTrack (juce::Graphics&, BaseKnob&, bool isMouseOver, bool isMouseButtonDown) override;
    void drawKnobValue (juce::Graphics&, BaseKnob&, bool isMouseOver, bool isMouseButtonDown) override;
    void drawKnobValueBipolar (juce::Graphics&, BaseKnob&, bool isMouseOver, bool isMouseButtonDown) override;
    void drawKnobModulation (juce::Graphics&, BaseKnob&, bool isMouseOver) override;
    void drawKnobModulationRange (juce::Graphics&, BaseKnob&, bool isMouseOver) override;
    // The three slider positions are pixel coordinates along the track, not slider values. The
    // minimum and maximum ones matter for the two- and three-value styles.
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    // The slider takes ownership of the button, as it does of the text box created below.
    juce::Button* createSliderButton (juce::Slider&, bool isIncrement) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    // A plain member, not a virtual one: callers need this class itself, and pass the area so that
    // a fill need not cover the whole button.
    void fillButtonBackground (juce::Graphics&, juce::Rectangle<int> area, juce::Colour, bool isHighlighted, bool isDown);
    void drawHouseButtonText (juce::Graphics&, juce::Button&, const juce::Font&, juce::Colour, bool isHighlighted, juce::Justification);
    // Takes colour ids, whereas drawHouseLabel takes finished colours that its caller has to look
    // up first.
    void drawFontButton (juce::Graphics&, FontButton&, bool isHighlighted, bool isDown, int backgroundColourId, int textColourId);
    // Colours are passed in because the house labels each declare their own ids, and LargeLabel
    // and SneakyLabel have no background id at all.
    void drawHouseLabel (juce::Graphics&, juce::Label&, juce::Colour backgroundColour, juce::Colour textColour);

    /** Point height of the house text fonts. */
    float textPointHeight = 10.0f;

private:
    // Takes the box as a plain Component, so it can accept either combo box type. A Component
    // cannot report whether a list is open, hence the separate flag.
    void drawComboBoxBody (juce::Graphics&, juce::Component& box, int width, int height, bool isButtonDown, bool isPopupShowing);

    // getHueShades returns references to these rows, so they stay valid just as long as this
    // object does. A row that is not filled holds transparent black.
    std::array<HueShades, numHues> palette;
    // ColourScheme demands one colour per interface item, so the constructor has to initialise it
    // in its initialiser list. It is declared after the palette and may therefore be built from
    // it, provided the palette is filled by then.
    ColourScheme colourScheme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelZandorix)
};

/** Tooltip text laid out the house way: 10 pt default face, centred, balanced lines within 400 px. */
juce::TextLayout layoutHouseTooltipText (const juce::String& text, juce::Colour colour);
