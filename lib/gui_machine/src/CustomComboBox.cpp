/*
 * Implements a drop-down selector whose state sits in three places: currentMenu holds the items,
 * currentId the chosen id and label the text on show. Popup results, arrow keys, the wheel and
 * outside changes to currentId all go through setSelectedId, which updates the three and queues an
 * async call to the listeners. An id counts as selected while its item's text equals the label's
 * text, so typing can undo a selection. The look-and-feel supplies the label, and
 * lookAndFeelChanged must rebuild and rewire it whenever that changes.
 */
#include "gui_machine/CustomComboBox.h"

#include "gui_machine/Labels.h"
#include "gui_machine/LookAndFeelZandorix.h"

namespace juce
{

CustomComboBox::CustomComboBox (const String& componentName) : Component (componentName), noChoicesMessage (TRANS ("(no choices)"))
{
    setRepaintsOnMouseActivity (true);
    lookAndFeelChanged();
    currentId.addListener (this);
}

CustomComboBox::~CustomComboBox()
{
    // Stop listening first, then close an open popup, and release the label while the rest of the
    // component still exists.
    currentId.removeListener (this);
    hidePopup();
    label.reset();
}

// Gives null when the current look-and-feel lacks these methods, so callers must test the result.
// It is looked up at each use because the look-and-feel can change.
CustomComboBox::LookAndFeelMethods* CustomComboBox::houseMethods() { return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel()); }

//==============================================================================
void CustomComboBox::addItem (const String& text, int itemId)
{
    // Id 0 stands for "nothing selected" here and for a dismissed popup in showPopup, so an item
    // may not use it.
    if (itemId != 0 && text.isNotEmpty())
        currentMenu.addItem (itemId, text, true, false);
}

int CustomComboBox::getNumItems() const
{
    int n = 0;
    // The iterator also enters submenus. Entries with id 0, such as separators, are skipped, and
    // itemAtIndex and getSelectedItemIndex count the same way, so their indices agree.
    for (PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
        if (it.getItem().itemID != 0)
            ++n;
    return n;
}

const PopupMenu::Item* CustomComboBox::itemForId (int itemId) const
{
    if (itemId == 0)
        return nullptr;
    // With duplicate ids the first match wins. The returned pointer refers to an item inside
    // currentMenu, so don't keep it across changes to the menu.
    for (PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
        if (it.getItem().itemID == itemId)
            return &it.getItem();
    return nullptr;
}

const PopupMenu::Item* CustomComboBox::itemAtIndex (int index) const
{
    int n = 0;
    for (PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
        if (it.getItem().itemID != 0 && n++ == index)
            return &it.getItem();
    return nullptr;
}

String CustomComboBox::getText() const { return label != nullptr ? label->getText() : String(); }

int CustomComboBox::getSelectedId() const
{
    // The stored id alone isn't enough: if id 3 is "Saw" and the user types "Saw2" in the label,
    // the texts differ and the result is 0.
    const auto* item = itemForId ((int) currentId.getValue());
    return item != nullptr && getText() == item->text ? item->itemID : 0;
}

int CustomComboBox::getSelectedItemIndex() const
{
    const int id = (int) currentId.getValue();
    int n = 0;
    for (PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
    {
        const auto& item = it.getItem();
        if (item.itemID == 0)
            continue;
        if (item.itemID == id)
            return getText() == item.text ? n : -1;
        ++n;
    }
    return -1;
}

void CustomComboBox::setSelectedId (int newItemId, NotificationType notification)
{
    const auto* item = itemForId (newItemId);
    const String newText = item != nullptr ? item->text : String();
    // Both id and text must match to skip the work. After an edit of the label the id is
    // unchanged, yet choosing the same item again must restore its text.
    if (lastCurrentId == newItemId && getText() == newText)
        return;

    if (label != nullptr)
        label->setText (newText, dontSendNotification);
    // Set before currentId, so that when the Value reports this change, valueChanged finds equal
    // ids and doesn't select again. An unknown id is stored too, with an empty label.
    lastCurrentId = newItemId;
    currentId = newItemId;
    repaint();
    sendChange (notification);
}

bool CustomComboBox::nudgeSelectedItem (int step)
{
    // A step of 0 would loop forever on a disabled item.
    if (step == 0)
        return false;
    // Disabled items are passed over in strides of step, not one by one. With nothing selected the
    // index is -1, so a step of 1 tries item 0, while a step of -1 starts at -2 and gives false.
    for (int i = getSelectedItemIndex() + step; i >= 0 && i < getNumItems(); i += step)
    {
        if (const auto* item = itemAtIndex (i); item != nullptr && item->isEnabled)
        {
            setSelectedId (item->itemID, sendNotificationAsync);
            return true;
        }
    }
    return false;
}

void CustomComboBox::valueChanged (Value&)
{
    if (lastCurrentId != (int) currentId.getValue())
        setSelectedId ((int) currentId.getValue(), sendNotificationAsync);
}

// Typing leaves currentId alone; listeners are told, and getSelectedId then compares the new text.
void CustomComboBox::labelTextChanged (Label*) { triggerAsyncUpdate(); }

void CustomComboBox::sendChange (NotificationType notification)
{
    if (notification == dontSendNotification)
        return;
    // Several changes before the message loop runs merge into one callback. For a synchronous
    // request the pending update is run at once, which also clears it, so listeners aren't called
    // twice.
    triggerAsyncUpdate();
    if (notification == sendNotificationSync)
        handleUpdateNowIfNeeded();
}

void CustomComboBox::handleAsyncUpdate()
{
    // A listener may delete this component; the checker then ends the loop before the next
    // listener is called.
    Component::BailOutChecker checker (this);
    listeners.callChecked (checker, [this] (Listener& l) { l.comboBoxChanged (this); });
}

void CustomComboBox::addListener (Listener* l) { listeners.add (l); }
void CustomComboBox::removeListener (Listener* l) { listeners.remove (l); }

void CustomComboBox::setTextWhenNothingSelected (const String& text)
{
    if (textWhenNothingSelected != text)
    {
        textWhenNothingSelected = text;
        repaint();
    }
}

void CustomComboBox::setTooltip (const String& newTooltip)
{
    // The label covers part of the component and answers for its own area, so both need the text.
    SettableTooltipClient::setTooltip (newTooltip);
    if (label != nullptr)
        label->setTooltip (newTooltip);
}

String CustomComboBox::getTooltip() { return label != nullptr ? label->getTooltip() : SettableTooltipClient::getTooltip(); }

//==============================================================================
bool CustomComboBox::keyPressed (const KeyPress& key)
{
    const auto mods = key.getModifiers();
    const bool plain = !(mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown());
    if (key.isKeyCode (KeyPress::returnKey) && plain)
    {
        showPopupIfNotActive();
        return true;
    }
    if ((key.isKeyCode (KeyPress::upKey) || key.isKeyCode (KeyPress::leftKey)) && plain)
    {
        // The key counts as handled even when no item lies further that way, so arrows at either
        // end of the list don't reach the parent.
        nudgeSelectedItem (-1);
        return true;
    }
    if ((key.isKeyCode (KeyPress::downKey) || key.isKeyCode (KeyPress::rightKey)) && plain)
    {
        nudgeSelectedItem (1);
        return true;
    }
    return false;
}

bool CustomComboBox::keyStateChanged (bool isKeyDown)
{
    return isKeyDown && (KeyPress::isKeyCurrentlyDown (KeyPress::upKey) || KeyPress::isKeyCurrentlyDown (KeyPress::leftKey) ||
                         KeyPress::isKeyCurrentlyDown (KeyPress::downKey) || KeyPress::isKeyCurrentlyDown (KeyPress::rightKey));
}

void CustomComboBox::mouseDown (const MouseEvent& e)
{
    // Makes mouseDrag repeat while the button is held, even without movement; mouseDrag then
    // shortens the interval to 50 ms.
    beginDragAutoRepeat (300);
    isButtonDown = isEnabled() && !e.mods.isPopupMenu();
    // Events from the label arrive here as well, since it has this object as a mouse listener. A
    // press on an editable label is left to text editing, but one on the rest of the component
    // opens the popup.
    if (isButtonDown && (e.eventComponent == this || label == nullptr || !label->isEditable()))
        showPopupIfNotActive();
}

void CustomComboBox::mouseDrag (const MouseEvent& e)
{
    beginDragAutoRepeat (50);
    if (isButtonDown && e.mouseWasDraggedSinceMouseDown())
        showPopupIfNotActive();
}

void CustomComboBox::mouseUp (const MouseEvent& e)
{
    if (!isButtonDown)
        return;
    isButtonDown = false;
    repaint();
    // The event may carry the label's coordinates, so convert it before the hit test.
    const auto pos = e.getEventRelativeTo (this).getPosition();
    if (reallyContains (pos, true) && (e.eventComponent == this || label == nullptr || !label->isEditable()))
        showPopupIfNotActive();
}

void CustomComboBox::mouseWheelMove (const MouseEvent& e, const MouseWheelDetails& wheel)
{
    if (!menuActive && scrollWheelEnabled && e.eventComponent == this && wheel.deltaY != 0.0f)
    {
        const float old = mouseWheelAccumulator;
        mouseWheelAccumulator += wheel.deltaY * 5.0f;
        // Whole steps come from the truncated totals before and after. From 0.5, a delta of 0.25
        // adds 1.25 and gives 1.75, so n is 0 - 1 = -1, the previous item; smaller movements stay
        // in the accumulator.
        const int n = (int) old - (int) mouseWheelAccumulator;
        if (n != 0)
            nudgeSelectedItem (n);
        return;
    }
    Component::mouseWheelMove (e, wheel);
}

//==============================================================================
void CustomComboBox::showPopupIfNotActive()
{
    if (menuActive)
        return;
    // Set now rather than in the callback, so that the press, drag and release of one click can't
    // queue several popups.
    menuActive = true;
    SafePointer<CustomComboBox> safeThis (this);
    MessageManager::callAsync (
        [safeThis]
        {
            if (safeThis != nullptr)
                safeThis->showPopup();
        });
}

void CustomComboBox::showPopup()
{
    bool hasChoices = false;
    for (PopupMenu::MenuItemIterator it (currentMenu, false); it.next();)
        if (!it.getItem().isSeparator)
            hasChoices = true;

    const int selected = getSelectedId();
    PopupMenu noChoices;
    PopupMenu* shown = &currentMenu;
    if (hasChoices)
    {
        for (PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
            if (auto& item = it.getItem(); item.itemID != 0)
                item.isTicked = item.itemID == selected;
    }
    else
    {
        // The placeholder is disabled, so it can't be picked and its id 1 can't come back as a
        // result.
        noChoices.addItem (1, noChoicesMessage, false, false);
        shown = &noChoices;
    }
    shown->setLookAndFeel (&getLookAndFeel());

    auto options = PopupMenu::Options()
                       .withTargetComponent (this)
                       .withItemThatMustBeVisible (selected)
                       .withMinimumWidth (getWidth())
                       .withMaximumNumColumns (1)
                       .withStandardItemHeight (label != nullptr ? label->getHeight() : getHeight());

    SafePointer<CustomComboBox> safeThis (this);
    shown->showMenuAsync (options,
                          [safeThis] (int result)
                          {
                              if (safeThis == nullptr)
                                  return;
                              // Runs for a dismissed menu too (result 0), because menuActive must
                              // be cleared before the popup can open again.
                              safeThis->hidePopup();
                              if (result != 0)
                                  safeThis->setSelectedId (result, sendNotificationAsync);
                          });
}

void CustomComboBox::hidePopup()
{
    // dismissAllActiveMenus closes every open popup menu, so without this test an idle box could
    // close one that belongs to another component.
    if (!menuActive)
        return;
    menuActive = false;
    PopupMenu::dismissAllActiveMenus();
    repaint();
}

//==============================================================================
void CustomComboBox::lookAndFeelChanged()
{
    repaint();

    std::unique_ptr<Label> newLabel;
    if (auto* lf = houseMethods())
        newLabel.reset (lf->createComboBoxTextBox (*this));
    if (newLabel == nullptr)
        newLabel = std::make_unique<Label>(); // another look-and-feel: an inert label keeps the selection

    if (label != nullptr)
    {
        // Carry the user-visible state over from the old label, silently, since the text hasn't
        // changed for the listeners.
        newLabel->setEditable (label->isEditable());
        newLabel->setJustificationType (label->getJustificationType());
        newLabel->setTooltip (label->getTooltip());
        newLabel->setText (label->getText(), dontSendNotification);
    }
    // Deletes the old label, so pointers to it are dead from here on. The listeners and colours
    // below must be set again on each new label.
    label = std::move (newLabel);
    addAndMakeVisible (*label);

    const auto state = label->isEditable() ? labelIsEditable : labelIsNotEditable;
    if (state != labelEditableState)
    {
        labelEditableState = state;
        // An editable label takes the keyboard itself. Doing this just on a change of state keeps
        // a focus setting made elsewhere through other rebuilds.
        setWantsKeyboardFocus (state == labelIsNotEditable);
    }

    label->addListener (this);
    label->addMouseListener (this, false);

    label->setColour (Label::backgroundColourId, Colours::transparentBlack);
    label->setColour (Label::textColourId, findColour (ComboBox::textColourId));
    label->setColour (TextEditor::textColourId, findColour (ComboBox::textColourId));
    label->setColour (TextEditor::backgroundColourId, Colours::transparentBlack);
    label->setColour (TextEditor::highlightColourId, findColour (TextEditor::highlightColourId));
    label->setColour (TextEditor::outlineColourId, Colours::transparentBlack);

    resized();
}

void CustomComboBox::resized()
{
    // During construction the size is still zero; a later resize places the label.
    if (getWidth() > 0 && getHeight() > 0 && label != nullptr)
        if (auto* lf = houseMethods())
            lf->positionComboBoxText (*this, *label);
}

void CustomComboBox::paint (Graphics& g)
{
    auto* house = LookAndFeelZandorix::from (*this);
    auto* lf = houseMethods();
    if (house == nullptr || lf == nullptr || label == nullptr)
        return;

    const auto hueColour = house->getHueShades (hue).bright;
    // A changed colour rebuilds the label (through colourChanged); an unchanged one does nothing.
    setColour (ComboBox::textColourId, hueColour);
    // Read label afresh here, since the call above may have replaced it; a pointer taken before it
    // could dangle.
    label->setColour (SmallLabel::textColourId, hueColour);

    const int labelRight = label->getRight();
    // The button area runs from the label's right edge to the component's: with a width of 100 and
    // a label ending at 76 it is 24 wide.
    lf->drawComboBox (g, getWidth(), getHeight(), isButtonDown, labelRight, 0, getWidth() - labelRight, getHeight(), *this);

    if (textWhenNothingSelected.isNotEmpty() && label->getText().isEmpty() && !label->isBeingEdited())
    {
        g.setColour (findColour (ComboBox::textColourId).withAlpha (1.0f));
        g.setFont (house->getPopupMenuFont().withPointHeight (10.0f));
        auto area = label->getBounds();
        // Indents by 9 pixels but stops at the right edge, so a label 5 pixels wide gives an empty
        // area, not a negative width.
        area.setLeft (juce::jmin (area.getRight(), area.getX() + 9));
        g.drawText (textWhenNothingSelected, area, Justification::centredLeft, true);
    }
}

} // namespace juce
