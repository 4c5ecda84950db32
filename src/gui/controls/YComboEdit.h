#pragma once

#include "gui/controls/YComboDropDownList.h"
#include "gui/controls/YEdit.h"

#include <memory>

class YGUITypeRegistry;
class YStringArray;
class YTextMenuItem;

// An edit with a button on its right that opens a drop-down list of suggested texts: choosing a
// row puts its text into the edit, and any other text can still be typed.
class YComboEdit : public YEdit {
public:
    YComboEdit(YControl* parent, const YString& name, const YString& text);
    ~YComboEdit() override;

    // The edit's attributes, then the texts of the "item"s of "items".
    void LoadDescription(const YXMLItem& item) override;
    void SaveHelpText(YXMLItem& item) override;
    // Up and Down open the list instead of moving the caret.
    int32_t OnMessage(YControlMessage& message) override;

    // Replaces the rows of the list by one per text, in order.
    void SetItems(const YStringArray& texts);
    static YTextMenuItem* MakeItem(const YString& text);
    // The list's close notification: a chosen row's text becomes the edit's text.
    void OnDropDownClosed();

    YComboDropDownList& GetDropDown() const { return *m_dropDown; }
    YControl* GetMenuButton() const { return m_menuButtonAlive.expired() ? nullptr : m_menuButton; }

private:
    void BuildDropDown();
    void AddMenuButton();

    std::unique_ptr<YComboDropDownList> m_dropDown;
    YControl* m_menuButton = nullptr;
    std::weak_ptr<char> m_menuButtonAlive;
};

// Registers "comboedit".
void RegisterComboEdit(YGUITypeRegistry& registry);
