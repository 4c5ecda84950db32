#pragma once

#include "gui/control/Forward.h"
#include "core/text/YString.h"
#include "system/module/YModule.h"

#include <cstdint>
#include <memory>

struct YGUISettings;
class YWindows;

class YXMLItem;

// The module class of every GUI program: the first one alive creates the window-system object
// (which starts its tick), the last one deletes it. InitializeGUISubsystem gives the module its back
// end, its root control and its style; the destructor closes them again.
class YWindowsModule : public YModule {
public:
    YWindowsModule();
    ~YWindowsModule() override;

    // Starts the GUI: the window system's back end, a plain root control owned by the module, and
    // the given style. A later call for a module that has all three changes nothing. A failure shows
    // "Could not initialize the GUI subsystem.\n\nError: " with its message, removes what was made
    // and is thrown on.
    // A style handed in is prepared for the module; the owning form also registers it with the
    // window system, which deletes it when its last holder lets go. The borrowed form is for a
    // style the caller keeps alive beyond the module (a test's own, a stack object).
    void InitializeGUISubsystem(YStyleBase* style, const YXMLItem* override = nullptr);
    void InitializeGUISubsystem(std::unique_ptr<YStyleBase> style, const YXMLItem* override = nullptr);
    // Re-applies a style to every window that uses it: the given one, else the module's own;
    // nothing without either (after a change of the display scale, for one).
    void UpdateStyle(YStyleBase* style = nullptr);
    // Hides and deletes the root control, then lets go of the style; failures end it silently.
    void CloseYWindows();
    // Gives the module its style when none was handed in: from the style configuration file (the
    // module's own, else the common one, into which an override item is merged), else from the
    // override alone or an empty configuration. Throws when no style can be made.
    void CreateStyle(const YXMLItem* override);

    // --- Style configuration ("StyleSettingsV13.cfg") ---
    // A new style loaded and prepared for a configuration; the styles layer installs its maker.
    // Made styles are shared through the window system's style list (modules whose configurations
    // match hold one) and released when the module closes. Without a maker no style can be made
    // from a configuration.
    using StyleMaker = YStyleBase* (*)(YWindowsModule& module, YXMLItem& configuration);
    static void SetStyleMaker(StyleMaker maker);
    static StyleMaker GetStyleMaker();
    // A style from the program's built-in style resource with the override merged into its
    // definition, or null when the program carries none; tried before any configuration file.
    using BuiltInStyleMaker = YStyleBase* (*)(YWindowsModule& module, const YXMLItem* override);
    static void SetBuiltInStyleMaker(BuiltInStyleMaker maker);
    static BuiltInStyleMaker GetBuiltInStyleMaker();
    // Names the item "StyleConfiguration" and lets the style write its name and settings into it.
    void WriteStyleConfiguration(YXMLItem& item);
    // Writes the configuration file: a negative target the module's choice of file, 0 the common
    // file, others the module's own. Failures pass on.
    void SaveStyleConfiguration(int32_t target);
    // The file in the module's own data folder (created when missing) or in the maker's.
    YString GetStyleConfigurationPath(bool perModule);
    // Loads the configuration and records where from; true only when the common file stood in for
    // a missing per-module file. Throws when the file to read cannot be opened or loaded.
    bool LoadStyleConfiguration(YXMLItem& item);
    // 1 the per-module file, 0 the common file (or nothing read yet), -1 reading failed.
    int32_t GetStyleConfigurationSource() const { return m_styleSource; }
    bool perModuleStyleConfiguration = true;

    YControl* GetRootControl() const { return m_rootControl.get(); }
    YStyleBase* GetStyle() const { return m_style; }
    // Modules alive.
    static int32_t GetUsageCount();
    // Reads the global GUI settings into the window system's settings when the first module
    // creates it, before its tick starts. The default reads "GPU.xml" (ReadGlobalGUISettings);
    // null leaves the initial values.
    using SettingsReader = void (*)(YGUISettings& settings);
    static void SetSettingsReader(SettingsReader reader);
    // Reads "GPU.xml" into the global settings and hands the window system its part of them.
    static void ReadGlobalGUISettings(YGUISettings& settings);
    // After "GPU.xml" was written: the window system's tick restarts at the rate of the global
    // "FPS", so a changed rate takes effect at once. Nothing without a window system.
    static void RestartTickAtSavedRate();
    // Gives the window system that the first module creates its OpenGL drawer maker; the program
    // installs it when it links the OpenGL drawer. Null: every window draws in software.
    using OpenGLInstaller = void (*)(YWindows& windows);
    static void SetOpenGLInstaller(OpenGLInstaller installer);

private:
    std::unique_ptr<YControl> m_rootControl;
    // Replaces the module's style, releasing a registered one it held.
    void SetModuleStyle(YStyleBase* style, bool registered);
    // The work of InitializeGUISubsystem; an owned style is registered first.
    void StartGUI(YStyleBase* style, bool owned, const YXMLItem* override);
    // Loads the configuration into the module's own style, or takes a shared one for it.
    void ConfigureStyle(YXMLItem& configuration);

    YStyleBase* m_style = nullptr;
    bool m_styleRegistered = false;
    int32_t m_styleSource = 0;
};
