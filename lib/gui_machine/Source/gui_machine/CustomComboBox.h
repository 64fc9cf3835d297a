#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

namespace juce
{

/** The house drop-down selector. Draws through CustomComboBox::LookAndFeelMethods of the house look-and-feel
    and shows nothing with any other look-and-feel. */
class CustomComboBox : public Component, public SettableTooltipClient, public HasHue
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawComboBox (Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                                   int buttonW, int buttonH, CustomComboBox&) = 0;
        virtual Font getComboBoxFont (CustomComboBox&) = 0;
        virtual Label* createComboBoxTextBox (CustomComboBox&) = 0;
        virtual void positionComboBoxText (CustomComboBox&, Label&) = 0;
    };

    explicit CustomComboBox (const String& componentName = {});
    ~CustomComboBox() override;

    void addItem (const String& text, int itemId);
    void setSelectedId (int itemId);
    int getSelectedId() const noexcept { return currentId; }
    String getText() const;

    bool isPopupActive() const noexcept { return menuActive; }

    void paint (Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;

protected:
    bool isButtonDown = false;
    bool menuActive = false;

private:
    LookAndFeelMethods* houseMethods();
    void updateLabel();

    PopupMenu currentMenu;
    int currentId = 0;
    std::unique_ptr<Label> label;
};

} // namespace juce
