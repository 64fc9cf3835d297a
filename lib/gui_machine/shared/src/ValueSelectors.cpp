/*
 * Builds rows of buttons from which the user picks one value: LFO trigger mode and waveform,
 * filter type, sidechain equalisation, compression ratio, bank and drum waveform. In the rows that
 * handle clicks here, buttonClicked() updates or leaves the selection in the buttons and then
 * sends a change message. Setters with a notify flag let code change the selection silently. A
 * button's position in its vector gives it its meaning, so the order in which buttons are added
 * matters. setHue() stores the hue and passes it on to the buttons.
 */
#include "gui_shared/ValueSelectors.h"

#include <algorithm>
#include <cmath>

#include "gui_machine/HouseFonts.h"
#include "gui_machine/LookAndFeelZandorix.h"
#include "gui_machine/RadioButtonSelector.h"

namespace
{
const juce::Colour& hueShade1 (const LookAndFeelZandorix& lf, int hue) { return lf.getHueShades (hue).bright; }

// The caller owns the result and must add it to a parent, register a listener and set a tooltip,
// which starts out blank.
std::unique_ptr<ColourfulFontButton> makeGlyphButton (const juce::String& glyph)
{
    auto b = std::make_unique<ColourfulFontButton> (glyph, [] (float h) { return getFontZandorix (h); });
    b->setTooltip ({});
    return b;
}
} // namespace

//==============================================================================
TriggerModeSelector::TriggerModeSelector() : RadioButtonSelector ({})
{
    buttonBounds = { 0, 0, 34, 24 };
    // texts and tips run in parallel: entry i of both belongs to button i, so a new mode needs an
    // entry in each and a higher loop limit below.
    static const char* const texts[] = { "FREE", "TRIG", "HOLD", "ONE", "HALF" };
    static const char* const tips[] = {
        "The default free-running mode. It makes the LFO run continuously, never restarting or stopping.",
        "Makes the LFO restart when triggered.",
        ("Makes the LFO run free in the background, but when triggered the LFO output level is latched and held still until the next "
         "trigger."),
        "Makes the LFO start from the beginning when triggered, run for one cycle and then stop, similar to an envelope.",
        "Makes the LFO start from the beginning when triggered, run for half a cycle and then stop."
    };
    for (auto* t : texts)
        addButton (t);
    for (int i = 0; i < 5; ++i)
        getButton (i)->setTooltip (tips[i]);
    getTitle().setTooltip ("Sets how the LFO will react when triggered. Click one of the five adjacent buttons to select mode.");
    gap = 0;
}

// The text colour comes from the look and feel, so it is left as it was when none is found; the
// hue itself is passed on either way.
void TriggerModeSelector::setHue (int newHue)
{
    HasHue::setHue (newHue);
    auto* lf = LookAndFeelZandorix::from (*this);
    for (int i = 0; i < getNumButtons(); ++i)
    {
        auto* b = getButton (i);
        if (lf != nullptr)
            b->setColour (ActionButton::textColourId, hueShade1 (*lf, newHue));
        b->setHue (newHue);
    }
}

//==============================================================================
namespace zandorix
{
// Creates one button per entry of types, in the same order, so that buttons[i] selects types[i].
// setFilterType() and buttonClicked() both depend on that pairing.
SelectFilterType::SelectFilterType (const std::vector<int>& filterTypes) : types (filterTypes)
{
    static const char* const glyphs[] = { "k", "j", "f", "h", "i", "e", "l" };
    static const char* const tips[] = { "Click to select the 2-Pole Low Pass filter with 12db/oct.",
                                        "Click to select the 1-Pole Low Pass filter with 6db/oct.",
                                        "Click to select the 1-Pole Band Pass filter with 6db/oct.",
                                        "Click to select the 1-Pole High Pass filter with 6db/oct.",
                                        "Click to select the 2-Pole High Pass filter with 12db/oct.",
                                        "Click to select the 1-Pole Band Stop filter.",
                                        "Click to select the 1-Pole Peak filter." };
    for (int type : types)
    {
        // A type outside 0 to 6 would read past the tables. It still gets a button, with an empty
        // glyph and tip, because skipping it would shift the later buttons against types. With
        // types { 1, 9, 3 } the buttons show "j", nothing and "h".
        const bool known = type >= 0 && type <= 6;
        auto b = makeGlyphButton (known ? glyphs[type] : "");
        b->setTooltip (known ? tips[type] : "");
        b->fixedFontHeight = 20;
        // A click flips the button's own state first; setFilterType() then sets all the states
        // again, so clicking the selected type leaves it lit.
        b->setClickingTogglesState (true);
        b->addListener (this);
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }
}

// The row is registered as a listener on its own buttons, so it detaches while they still exist.
SelectFilterType::~SelectFilterType()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

// Matches by type value, not by position: a type that occurs twice lights both buttons, and one
// that is not in the row lights none, though it is still stored. The toggles are set without
// notification so that they do not come back as clicks.
void SelectFilterType::setFilterType (int type, bool notify)
{
    selectedType = type;
    if (notify)
        sendChangeMessage();
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState (types[i] == selectedType, juce::dontSendNotification);
    repaint();
}

void SelectFilterType::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
        g.fillAll (lf->getHueShades (hue).darkest);
}

void SelectFilterType::resized()
{
    const int n = (int) buttons.size();
    if (n == 0)
        return;
    // The last button takes whatever rounding leaves over. At width 100 with seven buttons w is
    // 14, so the last one starts at 84 and is 16 wide, while the others are 14 less the margin.
    const int w = juce::roundToInt (getWidth() / (double) n);
    const int h = std::min (getHeight(), 20);
    for (int i = 0; i < n; ++i)
    {
        const int x = i * w;
        const int bw = i == n - 1 ? std::max (0, getWidth() - x) : std::max (0, w - margin);
        buttons[(size_t) i]->setBounds (x, 0, bw, h);
    }
}

void SelectFilterType::buttonClicked (juce::Button* b)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == b)
            return setFilterType (types[i], true);
}

void SelectFilterType::setHue (int newHue)
{
    HasHue::setHue (newHue);
    for (auto& b : buttons)
        b->setHue (newHue);
}
} // namespace zandorix

//==============================================================================
SelectLFOWaveform::SelectLFOWaveform()
{
    static const char* const glyphs[] = { "y", "X", "[", "~", "z", "{", "B" };
    static const char* const tips[] = { "Click to select the Triangle waveform for the LFO.",
                                        "Click to select the Sine waveform for the LFO.",
                                        "Click to select the Square waveform for the LFO.",
                                        "Click to select the Saw waveform for the LFO.",
                                        "Click to select the Exponential waveform for the LFO.",
                                        "Click to select the Ramp waveform for the LFO.",
                                        "Click to select the Random waveform for the LFO. (Start phase has no effect)" };
    for (int i = 0; i < 7; ++i)
    {
        auto b = makeGlyphButton (glyphs[i]);
        b->setTooltip (tips[i]);
        // JUCE applies a radio group among siblings of one parent, so other rows can use the same
        // id without switching these buttons off.
        b->setRadioGroupId (2);
        b->setClickingTogglesState (true);
        b->fixedFontHeight = 20;
        b->margin = 0;
        b->bottomInset = i == 1 ? 1 : 0;
        b->addListener (this);
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }
}

SelectLFOWaveform::~SelectLFOWaveform()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

// Moves the selection and keeps selectedIndex a valid position, since the next call uses it to
// find the button to switch off. The old button is cleared before the new one is set, so choosing
// the current waveform again ends with it lit. An index out of range changes nothing and sends no
// message.
void SelectLFOWaveform::setWaveform (int index, bool notify)
{
    if (index < 0 || index >= (int) buttons.size())
        return; // not one of the buttons
    auto& previous = *buttons[(size_t) selectedIndex];
    previous.setToggleState (false, juce::dontSendNotification);
    previous.setHue (hue);
    selectedIndex = index;
    buttons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
    if (notify)
        sendChangeMessage();
    repaint();
}

void SelectLFOWaveform::paint (juce::Graphics& g)
{
    if (auto* lf = LookAndFeelZandorix::from (*this))
        g.fillAll (lf->getHueShades (hue).darkest);
}

void SelectLFOWaveform::setModulationRange (std::pair<float, float> range)
{
    // An unchanged range costs no repaint, so this can be called repeatedly with the current
    // value.
    if (range == modulationRange)
        return;
    modulationRange = range;
    repaint();
}

bool SelectLFOWaveform::isCoveredByModulation (int index) const
{
    return RadioButtonSelector::rangeCovers (selectedIndex, (int) buttons.size(), modulationRange, index);
}

// Runs after the buttons have painted, which keeps the markers on top of them. Each covered button
// gets a bar 2 pixels high along its lower edge: for one 20 high, from y 18 to 20. A range of
// exactly { 0, 0 } counts as no modulation and draws nothing.
void SelectLFOWaveform::paintOverChildren (juce::Graphics& g)
{
    if (modulationRange == std::pair<float, float> { 0.0f, 0.0f })
        return;
    auto* lf = LookAndFeelZandorix::from (*this);
    g.setColour (lf != nullptr ? lf->getHueShades (hue).bright : juce::Colour (0xfff0f0f0));
    for (int i = 0; i < (int) buttons.size(); ++i)
        if (isCoveredByModulation (i))
        {
            const auto b = buttons[(size_t) i]->getBounds();
            g.fillRect (b.getX(), b.getBottom() - 2, b.getWidth(), 2);
        }
}

void SelectLFOWaveform::resized()
{
    // Integer division leaves up to 6 pixels free on the right: at width 100 each button is 14
    // wide and 98 pixels are used.
    const int w = getWidth() / 7, h = std::min (getHeight(), 20);
    for (int i = 0; i < 7; ++i)
        buttons[(size_t) i]->setBounds (i * w, 0, w, h);
}

void SelectLFOWaveform::buttonClicked (juce::Button* b)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == b)
            return setWaveform ((int) i, true);
}

void SelectLFOWaveform::setHue (int newHue)
{
    HasHue::setHue (newHue);
    for (auto& b : buttons)
        b->setHue (newHue);
}

//==============================================================================
PushButtonRow::~PushButtonRow() { clearButtons(); }

// Listeners go first, then the owned buttons, whose destructors take them out of the child list.
// Only after that may deleteAllChildren() run, or it would delete the same buttons a second time.
// Any other child still present is deleted too, so it must be on the heap and have no other owner.
void PushButtonRow::clearButtons()
{
    for (auto& b : buttons)
        b->removeListener (this);
    buttons.clear(); // a deleted button leaves its parent
    deleteAllChildren();
}

// Makes the toggles follow selectedIndex; a value that matches no position switches them all off.
void PushButtonRow::updateButtonStates()
{
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setToggleState ((int) i == selectedIndex, juce::dontSendNotification);
}

// The index and the toggles are updated before the message goes out, so a listener finds the new
// choice in place. Clicking the selected button again sends another message.
void PushButtonRow::buttonClicked (juce::Button* b)
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i].get() == b)
        {
            selectedIndex = (int) i;
            updateButtonStates();
            sendChangeMessage();
            return;
        }
}

SidechainEQSelector::SidechainEQSelector()
{
    static const char* const texts[] = { "OFF", "LPF", "HPF", "HIT" };
    static const char* const tips[] = {
        "OFF lets the sidechain signal remain unchanged.",
        "Lowpass filters the signal prior to analysis, making the compressor react mostly to the bass.",
        "Passes the signal through a highpass filter before it is analyzed, making the compressor react less to the bass.",
        ("Results in a balanced equalization of the sidechain signal, making the compressor react similarly to all frequencies of the "
         "signal.")
    };
    for (int i = 0; i < 4; ++i)
    {
        auto b = std::make_unique<ColorfulActionButton> (texts[i], tips[i]);
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }
    if (LookAndFeelZandorix::from (*this) != nullptr)
    {
        for (auto& b : buttons)
        {
            b->addListener (this);
            b->setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        }
        buttons.front()->setConnectedEdges (juce::Button::ConnectedOnRight);
        buttons.back()->setConnectedEdges (juce::Button::ConnectedOnLeft);
    }
}

void SidechainEQSelector::resized()
{
    // Each button is 2 pixels narrower than its step, which forms the gap. At width 200, w is 48
    // and the buttons start at 0, 50, 100 and 150. They keep a height of 24 and are centred
    // vertically.
    const int w = juce::roundToInt (getWidth() * 0.25) - 2;
    const int y = (getHeight() - 24) / 2;
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((int) i * (w + 2), y, std::max (0, w), 24);
}

void SidechainEQSelector::setHue (int newHue)
{
    HasHue::setHue (newHue);
    auto* lf = LookAndFeelZandorix::from (*this);
    for (auto& b : buttons)
    {
        if (lf != nullptr)
        {
            b->setColour (ActionButton::textColourId, hueShade1 (*lf, newHue));
            b->setColour (0x2002040, juce::Colours::transparentBlack);
        }
        b->setHue (newHue);
    }
}

// Can be called again at any time, as it discards the old buttons first. The choice survives
// because it lives in selectedIndex, not in the buttons. New buttons have no bounds and are
// switched off, hence the calls to resized() and updateButtonStates() at the end. Pointers to
// earlier buttons are invalid afterwards.
void CompressionRatioSelector::createButtons()
{
    clearButtons();
    static const char* const texts[] = { "1:2", "1:4", "1:8", "MAX" };
    for (auto* t : texts)
    {
        auto b = std::make_unique<ColorfulActionButton> (t, "There are four different compression ratios: 1:2, 1:4, 1:8 and MAX. Higher "
                                                            "ratios mean more of the dynamic range will be compressed.");
        b->addListener (this);
        b->setConnectedEdges (15);
        b->setHue (hue);
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }
    resized();
    updateButtonStates();
}

void CompressionRatioSelector::resized()
{
    const int w = juce::roundToInt (getWidth() * 0.25);
    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setBounds ((int) i * w, 0, w, getHeight());
}

void CompressionRatioSelector::setHue (int newHue)
{
    // The hue is stored first because createButtons() reads it for each new button.
    HasHue::setHue (newHue);
    createButtons();
}

void CompressionRatioSelector::lookAndFeelChanged() { createButtons(); }

//==============================================================================
BankButtons::BankButtons (int numBanks)
{
    static const char* const names = "ABCDEFGHIJKLMNOP";
    // The limit matches the 16 letters in names: a count of 0 still gives bank A, and 20 stops at
    // P. Having at least one button also keeps resized() from dividing by zero.
    for (int i = 0; i < juce::jlimit (1, 16, numBanks); ++i)
    {
        auto b = std::make_unique<ColorfulActionButton> (juce::String::charToString ((juce::juce_wchar) names[i]), juce::String());
        // The ID holds the button's index as text; buttonClicked() uses it to work out which bank
        // was clicked.
        b->setComponentID (juce::String (i));
        b->setRadioGroupId (2);
        b->setClickingTogglesState (true);
        b->addListener (this);
        b->setTooltip ("Click to view the sounds of this Bank.");
        addAndMakeVisible (*b);
        buttons.push_back (std::move (b));
    }
    selectedBank = 0;
}

BankButtons::~BankButtons()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

void BankButtons::resized()
{
    const int n = getNumButtons();
    // With 8 banks at width 320 a cell is 40, so each button is 38 wide with a gap of 2 after it.
    const int cell = juce::roundToInt (getWidth() / (double) n);
    for (int i = 0; i < n; ++i)
        buttons[(size_t) i]->setBounds (i * cell, 0, std::max (0, cell - 2), getHeight());
}

void BankButtons::buttonClicked (juce::Button* b)
{
    for (int i = 0; i < getNumButtons(); ++i)
        if (juce::String (i) == b->getComponentID())
        {
            // A button that is off after the click leaves -1, meaning no bank. The message is sent
            // in either case.
            selectedBank = b->getToggleState() ? i : -1;
            break;
        }
    sendChangeMessage();
}

void BankButtons::setHue (int newHue)
{
    HasHue::setHue (newHue);
    // Goes through the child components rather than the button vector, so any child that
    // implements HasHue is recoloured.
    for (auto* c : getChildren())
        if (auto* h = dynamic_cast<HasHue*> (c))
            h->setHue (newHue);
}

//==============================================================================
GlyphButtonRow::~GlyphButtonRow()
{
    for (auto& b : buttons)
        b->removeListener (this);
}

// The reference points to the button on the heap, not into the vector, so it stays valid when more
// glyphs are added. Callers use it to adjust the insets.
ColourfulFontButton& GlyphButtonRow::addGlyph (const juce::String& glyph)
{
    auto b = makeGlyphButton (glyph);
    b->setRadioGroupId (2);
    b->setClickingTogglesState (true);
    b->addListener (this);
    addAndMakeVisible (*b);
    buttons.push_back (std::move (b));
    return *buttons.back();
}

// No index is stored: the answer is read from the toggles, and is -1 while none of them is on.
int GlyphButtonRow::getSelectedIndex() const
{
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i]->getToggleState())
            return (int) i;
    return -1;
}

void GlyphButtonRow::buttonClicked (juce::Button*) { sendChangeMessage(); }

void GlyphButtonRow::setHue (int newHue)
{
    HasHue::setHue (newHue);
    for (auto& b : buttons)
        b->setHue (newHue);
}

// Replaces the tips of the buttons present now; a glyph added later does not receive this text.
void GlyphButtonRow::setTooltip (const juce::String& text)
{
    juce::SettableTooltipClient::setTooltip (text);
    for (auto& b : buttons)
        b->setTooltip (text);
}

BassDrumSharpWaveformSelector::BassDrumSharpWaveformSelector()
{
    for (auto* g : { "0", "S", "y", "q", "n" })
        addGlyph (g).bottomInset = 0;
    buttons.back()->margin = 6;
}

void BassDrumSharpWaveformSelector::resized()
{
    const int r = juce::roundToInt (getHeight() * 0.5);
    // The first three buttons fill the upper row and the other two start the lower one. At width
    // 120 the column step c is 38 and each button is 36 wide, at x 0, 38 and 76. For very small
    // widths bw becomes 0 instead of negative.
    const int c = std::min (getWidth(), juce::roundToInt (getWidth() * 0.333) - 2);
    const int bw = c < 3 ? 0 : c - 2;
    for (int i = 0; i < 5; ++i)
    {
        const int row = i < 3 ? 0 : 1, col = i < 3 ? i : i - 3;
        buttons[(size_t) i]->setBounds (col * c, row == 0 ? 0 : r + 2, bw, r);
    }
}

BassDrumWaveformSelector::BassDrumWaveformSelector() : title ("Waveform")
{
    title.setJustificationType (juce::Justification::centredTop);
    addAndMakeVisible (title);
    for (auto* g : { "X", "S", "y" })
        addGlyph (g);
}

void BassDrumWaveformSelector::resized()
{
    const int labelH = std::min (getHeight(), 20);
    title.setBounds (0, 2, getWidth(), labelH);
    const int below = 2 + labelH;
    // Centres the 24 pixel buttons in the space under the title. At height 60 the title ends at
    // 22, leaving 38, so y is 22 + 7 = 29.
    const int y = below + (getHeight() - below - 24) / 2;
    int x = 0;
    for (auto& b : buttons)
    {
        // Limited to the width still free, so rounding cannot push a button past the right edge.
        // At width 200 each is 64 wide, starting at 0, 66 and 132.
        const int w = std::max (0, std::min (getWidth() - x, juce::roundToInt (getWidth() * 0.33) - 2));
        b->setBounds (x, y, w, 24);
        x += w + 2;
    }
}
