#pragma once

#include <atomic>
#include <cstdint>

class YModule;
class YXMLItem;

// What the window system needs of a style to share it between modules: a reference count, the
// module it was prepared for, and the configuration operations by which modules with equal
// configurations find one style and a holder that wants to change it gets a copy of its own.
class YSharedStyle {
public:
    YSharedStyle() = default;
    YSharedStyle(const YSharedStyle&) = delete;
    YSharedStyle& operator=(const YSharedStyle&) = delete;
    virtual ~YSharedStyle() = default;

    // Loads the style a configuration item names, with its settings.
    virtual void LoadConfiguration(YXMLItem& /*item*/) {}
    // Writes the style's name and settings into the item.
    virtual void SaveConfiguration(YXMLItem& /*item*/) {}
    // Whether the item names this style with these settings.
    virtual bool MatchesConfiguration(YXMLItem& /*item*/) { return false; }
    // A new, unregistered style of the same class; throws "Service \"Clone style\" is not
    // implemented." where the class has none.
    virtual YSharedStyle* CloneStyle();
    // Builds what painting needs (fonts, element table) for the module.
    virtual void Prepare(YModule* /*module*/) {}

    int32_t GetReferenceCount() const { return m_references.load(); }
    YModule* GetOwnerModule() const { return m_ownerModule; }
    void SetOwnerModule(YModule* module) { m_ownerModule = module; }

private:
    friend class YWindows;
    std::atomic<int32_t> m_references{0};
    YModule* m_ownerModule = nullptr;
};
