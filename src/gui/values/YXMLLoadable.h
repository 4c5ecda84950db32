#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <memory>

class YXMLItem;

// The control-state record handed to Serialize: the direction and the item that holds the state.
struct YValueState {
    static constexpr int32_t kSave = 1;

    int32_t flags = 0; // kSave set: save; clear: load
    YXMLItem* item = nullptr;
};

// Something other code hangs on a value and may hand over for deletion with it.
class YAttachedObject {
public:
    virtual ~YAttachedObject() = default;
};

// An object whose state is one attribute of a control-state document, named by its identifier.
class YXMLLoadable {
public:
    YXMLLoadable();
    YXMLLoadable(const YXMLLoadable&) = delete;
    YXMLLoadable& operator=(const YXMLLoadable&) = delete;
    virtual ~YXMLLoadable();

    // The text that stands for the state in a control-state document; the base has none.
    virtual void GetText(YString& out) const;
    // Sets the state from such a text; the base ignores it.
    virtual void SetText(const YString& text);
    // Back to the default; true when the state changed.
    virtual bool SetDefault() = 0;
    virtual bool IsDefault() const;
    // Saves the state under the identifier (nothing while it is the default) or loads it (the
    // default when the item lacks the attribute).
    virtual void Serialize(const YValueState& state);

    const YString& GetIdentifier() const { return m_identifier; }
    void SetIdentifier(const YString& identifier) { m_identifier = identifier; }
    // With owned set, the object is deleted with the value.
    void SetAttachedObject(YAttachedObject* object, bool owned);
    YAttachedObject* GetAttachedObject() const { return m_attached; }

private:
    void ReleaseAttachedObject();

    YString m_identifier;
    YAttachedObject* m_attached = nullptr;
    bool m_ownsAttached = false;
};
