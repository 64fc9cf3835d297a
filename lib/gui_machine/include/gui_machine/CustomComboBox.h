#pragma once

#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_machine/HasHue.h"

namespace juce
{

/** The house drop-down selector: a text field showing the selected item and, on a click, a pop-up list.
    Draws through CustomComboBox::LookAndFeelMethods of the house look-and-feel; with any other look-and-feel
    it works but draws nothing. Changes reach the listeners only. */
class CustomComboBox : public Component,
                       public SettableTooltipClient,
                       public Label::Listener,
                       public Value::Listener,
                       private AsyncUpdater,
                       public HasHue
{
public:
    struct LookAndFeelMethods
    {
        virtual ~LookAndFeelMethods() = default;
        virtual void drawComboBox (Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH,
                                   CustomComboBox&) = 0;
        virtual Font getComboBoxFont (CustomComboBox&) = 0;
        virtual Label* createComboBoxTextBox (CustomComboBox&) = 0;
        virtual void positionComboBoxText (CustomComboBox&, Label&) = 0;
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void comboBoxChanged (CustomComboBox*) = 0;
    };

    explicit CustomComboBox (const String& componentName = {});
    ~CustomComboBox() override;

    /** Appends an enabled, unticked item; an empty text or the id 0 adds nothing. */
    void addItem (const String& text, int itemId);
    /** The number of items with an id, sub-menus included. */
    int getNumItems() const;
    /** The menu of items, for adding separators, headers, sub-menus or disabled items. */
    PopupMenu& getRootMenu() noexcept { return currentMenu; }

    int getSelectedId() const;
    int getSelectedItemIndex() const;
    void setSelectedId (int newItemId, NotificationType notification = sendNotificationAsync);
    /** Selects the nearest enabled item `step` positions away (repeating the step); false when there is none. */
    bool nudgeSelectedItem (int step);
    Value& getSelectedIdAsValue() noexcept { return currentId; }

    /** The selected item's text as the label shows it. */
    String getText() const;

    void setTextWhenNothingSelected (const String& text);
    const String& getTextWhenNothingSelected() const noexcept { return textWhenNothingSelected; }

    void setTooltip (const String& newTooltip) override;
    String getTooltip() override;

    void setScrollWheelEnabled (bool enabled) noexcept { scrollWheelEnabled = enabled; }

    void addListener (Listener*);
    void removeListener (Listener*);

    bool isPopupActive() const noexcept { return menuActive; }
    void showPopupIfNotActive();
    virtual void showPopup();
    void hidePopup();

    Label* getLabel() const noexcept { return label.get(); }

    void paint (Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override;
    void colourChanged() override { lookAndFeelChanged(); }
    void parentHierarchyChanged() override { lookAndFeelChanged(); }
    void enablementChanged() override { repaint(); }
    void focusGained (FocusChangeType) override { repaint(); }
    void focusLost (FocusChangeType) override { repaint(); }
    bool keyPressed (const KeyPress&) override;
    bool keyStateChanged (bool isKeyDown) override;
    void mouseDown (const MouseEvent&) override;
    void mouseDrag (const MouseEvent&) override;
    void mouseUp (const MouseEvent&) override;
    void mouseWheelMove (const MouseEvent&, const MouseWheelDetails&) override;

    void labelTextChanged (Label*) override;
    void valueChanged (Value&) override;

    String noChoicesMessage;

protected:
    bool isButtonDown = false;
    bool menuActive = false;

private:
    enum EditableState
    {
        editableUnknown,
        labelIsNotEditable,
        labelIsEditable
    };

    LookAndFeelMethods* houseMethods();
    void handleAsyncUpdate() override;
    void sendChange (NotificationType);
    const PopupMenu::Item* itemForId (int itemId) const;
    const PopupMenu::Item* itemAtIndex (int index) const;

    PopupMenu currentMenu;
    Value currentId;
    int lastCurrentId = 0;
    bool scrollWheelEnabled = false;
    float mouseWheelAccumulator = 0.0f;
    ListenerList<Listener> listeners;
    std::unique_ptr<Label> label;
    String textWhenNothingSelected;
    EditableState labelEditableState = editableUnknown;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CustomComboBox)
    JUCE_DECLARE_NON_COPYABLE (CustomComboBox)
};

} // namespace juce
