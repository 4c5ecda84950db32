#pragma once

#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "installer/Forward.h"

#include <atomic>
#include <cstdint>

class YXMLItem;

// One plug-in of the installer definition and the rules that tie it to the packages: which
// packages it needs, which of its components a package installs, and whether it runs with the
// installed kernel. The window's picture of the plug-in is reduced here to its selectable state.
class YPluginEntry {
public:
    YPluginEntry(YKestrawinEngine* owner, YXMLItem* definitionNode, const YString& name);

    void GetMinKernelVersion(YString& out) const;
    bool IsKernelCompatible();
    bool AppliesToItem(YInstallItem& item, bool all, bool fennmoorInstruments);
    void AddComponentsToItem(YInstallItem& item, bool flag);
    void AddComponentsTo(YInstallItem& item) const;

    const YString& GetName() const { return m_name; }
    YStringArray& GetComponents() { return m_components; }
    const YString& GetFlags() const { return m_flags; }
    void SetFlags(const YString& flags) { m_flags = flags; }
    bool IsInstalled() const { return m_installed != 0; }
    void SetInstalled(bool value) { m_installed = value ? 1 : 0; }
    bool IsAll() const { return m_all; }

    // The picture in the plug-in list: absent in a headless run.
    void SetHasPicture(bool value) { m_hasPicture = value; }
    bool HasPicture() const { return m_hasPicture; }
    bool IsSelectable() const { return m_selectable; }
    // The picture's selected state (the user's choice) and whether it is enabled in the window.
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool value) { m_selected = value; }
    bool IsPictureEnabled() const { return m_pictureEnabled; }
    void SetPictureEnabled(bool value) { m_pictureEnabled = value; }
    bool IsInstallRequested() const { return m_installRequested != 0; }
    void SetInstallRequested(bool value) { m_installRequested = value ? 1 : 0; }
    bool IsUninstallRequested() const { return m_uninstallRequested != 0; }
    void SetUninstallRequested(bool value) { m_uninstallRequested = value ? 1 : 0; }
    void SetSelectable(bool value) { m_selectable = value; }

private:
    YKestrawinEngine* m_owner;
    YXMLItem* m_definitionNode;
    YString m_name;
    YStringArray m_components;
    YString m_flags;
    // Read and written by the GUI thread's requests and the worker's completion.
    std::atomic<uint8_t> m_installed{0};
    std::atomic<uint8_t> m_installRequested{0};
    std::atomic<uint8_t> m_uninstallRequested{0};
    bool m_all = false;
    bool m_hasPicture = false;
    bool m_selectable = true;
    bool m_selected = false;
    bool m_pictureEnabled = true;
};
