#include "gui_machine/CustomComboBox.h"

namespace juce
{

CustomComboBox::CustomComboBox (const String& componentName) : Component (componentName)
{
    lookAndFeelChanged();
}

CustomComboBox::~CustomComboBox() = default;

CustomComboBox::LookAndFeelMethods* CustomComboBox::houseMethods()
{
    return dynamic_cast<LookAndFeelMethods*> (&getLookAndFeel());
}

void CustomComboBox::addItem (const String& text, int itemId)
{
    if (itemId != 0 && text.isNotEmpty())
        currentMenu.addItem (itemId, text);
}

void CustomComboBox::setSelectedId (int itemId)
{
    currentId = itemId;
    updateLabel();
}

String CustomComboBox::getText() const
{
    for (PopupMenu::MenuItemIterator it (currentMenu, true); it.next();)
        if (it.getItem().itemID == currentId && currentId != 0)
            return it.getItem().text;
    return {};
}

void CustomComboBox::updateLabel()
{
    if (label != nullptr)
        label->setText (getText(), dontSendNotification);
    repaint();
}

void CustomComboBox::paint (Graphics& g)
{
    if (auto* lf = houseMethods())
        lf->drawComboBox (g, getWidth(), getHeight(), isButtonDown, 0, 0, getWidth(), getHeight(), *this);
}

void CustomComboBox::resized()
{
    if (auto* lf = houseMethods(); lf != nullptr && label != nullptr)
        lf->positionComboBoxText (*this, *label);
}

void CustomComboBox::lookAndFeelChanged()
{
    label.reset();
    if (auto* lf = houseMethods())
    {
        label.reset (lf->createComboBoxTextBox (*this));
        if (label != nullptr)
        {
            label->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (*label);
        }
    }
    updateLabel();
    resized();
}

} // namespace juce
