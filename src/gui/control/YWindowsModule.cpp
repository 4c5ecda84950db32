// The GUI module: the window-system object's life follows the modules alive, and a module's start
// gives it its back end, root control and style.

#include "gui/control/YWindowsModule.h"

#include "core/YException.h"
#include "gui/control/ControlText.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyleBase.h"
#include "core/text/YPathText.h"
#include "gui/window/YWindows.h"
#include "gui/settings/YGlobalSettings.h"
#include "system/files/YFile.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <memory>

namespace {
// The lock lives inside a function so that it is constructed at the first call. A module that is
// itself a static object in another source file can then take it without depending on the order in
// which static objects are built. It guards the usage count and the owning pointer below.
YCriticalSection& WindowSystemLock() {
    static YCriticalSection lock;
    return lock;
}
// Counts the modules alive. It changes under the lock, together with the decision to create or
// delete the window system.
int32_t g_usage = 0;
// Stays empty when a window system already existed as the first module was built. The last module
// then has nothing to delete, and that object remains its creator's.
std::unique_ptr<YWindows> g_ownedWindows;
// The reader and the installer are consulted just once, when a module constructor creates the
// window system. Setting either one later has no effect on a window system that is already
// running.
YWindowsModule::SettingsReader g_settingsReader = &YWindowsModule::ReadGlobalGUISettings;
YWindowsModule::OpenGLInstaller g_openGLInstaller = nullptr;
} // namespace

void YWindowsModule::ReadGlobalGUISettings(YGUISettings& settings) {
    // Must come first, because the lines below copy from the global settings that this call fills.
    ReadGPUSettings();
    const YGlobalSettings& global = GetGlobalSettings();
    settings.hdpi = global.hdpi != 0;
    settings.enablePluginKeyboardInput = global.enablePluginKeyboardInput != 0;
    settings.enable = global.enable;
    settings.doc = global.doc;
    settings.fps = global.fps;
}

void YWindowsModule::RestartTickAtSavedRate() {
    YWindows* windows = GetWindows();
    if (!windows) return;
    // Takes the rate from the global settings in memory and does not read the file again. The rate
    // is stored before StartTick so that the restarted tick can find it.
    windows->GetSettings().fps = GetGlobalSettings().fps;
    windows->StartTick();
}

void YWindowsModule::SetSettingsReader(SettingsReader reader) { g_settingsReader = reader; }

void YWindowsModule::SetOpenGLInstaller(OpenGLInstaller installer) { g_openGLInstaller = installer; }

YWindowsModule::YWindowsModule() {
    YLockGuard lock(&WindowSystemLock());
    // The second condition accepts a window system made elsewhere. The module then uses it without
    // owning it and skips the reader, the installer and the tick start.
    if (g_usage == 0 && !GetWindows()) {
        // Kept only once it is complete: a failure takes the half-made object with it.
        auto windows = std::make_unique<YWindows>();
        if (g_settingsReader) g_settingsReader(windows->GetSettings());
        if (g_openGLInstaller) g_openGLInstaller(*windows);
        // The tick starts after the settings and the drawer maker are in place, so no tick runs on
        // a half-configured window system.
        windows->StartTick();
        g_ownedWindows = std::move(windows);
    }
    // Counted last: if anything above throws, the constructor fails, the destructor does not run,
    // and the count is still right.
    ++g_usage;
}

YWindowsModule::~YWindowsModule() {
    // Runs before the count drops, because releasing the style goes through GetWindows() and so
    // needs the window system still there.
    CloseYWindows();
    YLockGuard lock(&WindowSystemLock());
    // With two modules alive, the first destructor takes the count from 2 to 1 and leaves the
    // window system running; the second takes it to 0 and deletes it.
    if (--g_usage <= 0) {
        g_usage = 0;
        // The pointer is cleared before the object goes.
        std::unique_ptr<YWindows> windows = std::move(g_ownedWindows);
        windows.reset();
    }
}

int32_t YWindowsModule::GetUsageCount() {
    YLockGuard lock(&WindowSystemLock());
    return g_usage;
}

// Returns a reference to one static slot, so the setter writes and the getter reads the same
// pointer, which is null until a maker is installed.
static YWindowsModule::StyleMaker& TheStyleMaker() {
    static YWindowsModule::StyleMaker maker = nullptr;
    return maker;
}

static YWindowsModule::BuiltInStyleMaker& TheBuiltInStyleMaker() {
    static YWindowsModule::BuiltInStyleMaker maker = nullptr;
    return maker;
}

void YWindowsModule::SetStyleMaker(StyleMaker maker) { TheStyleMaker() = maker; }
void YWindowsModule::SetBuiltInStyleMaker(BuiltInStyleMaker maker) { TheBuiltInStyleMaker() = maker; }
YWindowsModule::StyleMaker YWindowsModule::GetStyleMaker() { return TheStyleMaker(); }
YWindowsModule::BuiltInStyleMaker YWindowsModule::GetBuiltInStyleMaker() { return TheBuiltInStyleMaker(); }

namespace {
// The window system's maker seam takes the styles layer's maker in the form it knows.
YSharedStyle* MakeSharedStyle(YModule& module, YXMLItem& configuration) {
    // The cast relies on the module being a YWindowsModule, which holds because ConfigureStyle
    // passes itself. A null result leaves the module without a style, and CreateStyle turns that
    // into its exception.
    YWindowsModule::StyleMaker maker = TheStyleMaker();
    return maker ? maker(static_cast<YWindowsModule&>(module), configuration) : nullptr;
}
} // namespace

YString YWindowsModule::GetStyleConfigurationPath(bool perModule) {
    return CombinePaths(GetDataPath_User(perModule ? GetDataFolderName() : YString(), false),
                        YString("StyleSettingsV13.cfg"));
}

bool YWindowsModule::LoadStyleConfiguration(YXMLItem& item) {
    if (perModuleStyleConfiguration) {
        const YString own = GetStyleConfigurationPath(true);
        if (YFile::Exists(own)) {
            item.LoadFromFile(own);
            // Recorded after the load, so a load that throws leaves the old value; CreateStyle
            // then sets -1 in its handler.
            m_styleSource = 1;
            return false;
        }
    }
    item.LoadFromFile(GetStyleConfigurationPath(false));
    m_styleSource = 0;
    // True here means that the module wanted its own file and did not find it. A module set to the
    // common file gets false, although the same file was read.
    return perModuleStyleConfiguration;
}

void YWindowsModule::WriteStyleConfiguration(YXMLItem& item) {
    item.SetName(YString("StyleConfiguration"));
    if (m_style) m_style->SaveConfiguration(item);
}

void YWindowsModule::SaveStyleConfiguration(int32_t target) {
    YXMLItem item;
    WriteStyleConfiguration(item);
    const bool perModule = target < 0 ? perModuleStyleConfiguration : target != 0;
    SaveXMLTextFile(item, GetStyleConfigurationPath(perModule), false);
}

// Takes no reference itself: a style passed as registered must already be registered for this
// module by the caller. A null style lets go of the current one. A borrowed style is neither
// released here nor made the default.
void YWindowsModule::SetModuleStyle(YStyleBase* style, bool registered) {
    if (m_style && m_styleRegistered) {
        if (GetWindows()) GetWindows()->ReleaseStyle(m_style);
    }
    // The default is reset only while it is still this module's style, so a default set by another
    // module stays.
    if (m_style && &GetDefaultStyle() == m_style) SetDefaultStyle(nullptr);
    m_style = style;
    m_styleRegistered = registered && style;
    if (m_style && m_styleRegistered) SetDefaultStyle(m_style);
}

void YWindowsModule::ConfigureStyle(YXMLItem& configuration) {
    YWindows* windows = GetWindows();
    // A style already present is reloaded in place, whether borrowed or registered. The owner is
    // set before loading and preparing.
    if (m_style) {
        m_style->SetOwnerModule(this);
        m_style->LoadConfiguration(configuration);
        m_style->Prepare(this);
        return;
    }
    if (!windows) return;
    // May return a style that other modules hold too; MakeSharedStyle is the maker handed over for
    // the case that none matches. A null result leaves m_style null for the caller to detect.
    auto* style = static_cast<YStyleBase*>(windows->FindOrCreateStyle(*this, configuration, &MakeSharedStyle));
    if (style) SetModuleStyle(style, true);
}

void YWindowsModule::CreateStyle(const YXMLItem* override) {
    YWindows* windows = GetWindows();
    if (m_style && m_styleRegistered && windows) {
        // The style may be shared, and the configuration is loaded into it further down. Making it
        // unique first keeps that change away from the other modules holding it.
        YStyleBase* unique = static_cast<YStyleBase*>(windows->MakeStyleUnique(m_style));
        if (unique != m_style) {
            // The shared style lost this holder's reference inside MakeStyleUnique already.
            if (&GetDefaultStyle() == m_style) SetDefaultStyle(nullptr);
            m_style = unique;
            SetDefaultStyle(m_style);
        }
    } else if (!m_style && TheBuiltInStyleMaker() && windows) {
        try {
            if (YStyleBase* builtIn = TheBuiltInStyleMaker()(*this, override)) {
                windows->RegisterStyle(builtIn);
                builtIn->SetOwnerModule(this);
                // Taken over before Prepare, so that if Prepare throws, the handler can release
                // the style through SetModuleStyle and go on to the configuration files with an
                // empty slot.
                SetModuleStyle(builtIn, true);
                builtIn->Prepare(this);
                return;
            }
        } catch (const YException&) {
            SetModuleStyle(nullptr, false);
        }
    }
    YXMLItem item;
    try {
        const bool stoodIn = LoadStyleConfiguration(item);
        // The override counts only when the common file stood in. A module's own file is used as
        // it is, and so is a common file that the module chose.
        if (override && stoodIn) item.Merge(*override);
        ConfigureStyle(item);
    } catch (const YException&) {
        // Reached when loading fails and also when ConfigureStyle fails, so ConfigureStyle can run
        // twice. The second attempt uses the override alone, or whatever the item holds by then;
        // an exception from it goes to the caller.
        m_styleSource = -1;
        YXMLItem fallback;
        fallback.Assign(override ? *override : item);
        ConfigureStyle(fallback);
    }
    if (!m_style)
        throw YException(
            YString("No style couldn't be created. Ensure you have any fonts installed in your "
                    "operating system. Consider reinstalling the software and/or operating system."),
            YErrorCode::General);
}

void YWindowsModule::InitializeGUISubsystem(YStyleBase* style, const YXMLItem* override) {
    StartGUI(style, false, override);
}

void YWindowsModule::InitializeGUISubsystem(std::unique_ptr<YStyleBase> style, const YXMLItem* override) {
    // A module that has its style already leaves the one handed in to go.
    if (m_style || !style || !GetWindows()) {
        StartGUI(nullptr, false, override);
        return;
    }
    // Ownership is given up only here, where a window system exists to register the style. On the
    // other path the unique pointer deletes the style when the function returns.
    StartGUI(style.release(), true, override);
}

void YWindowsModule::UpdateStyle(YStyleBase* style) {
    YStyleBase* updated = style ? style : m_style;
    if (!updated) return;
    if (YWindows* windows = GetWindows()) windows->UpdateStyle(updated);
}

void YWindowsModule::StartGUI(YStyleBase* style, bool owned, const YXMLItem* override) {
    YWindows* windows = GetWindows();
    // An owned style belongs to the window system's list from the start, so that a failure below
    // releases (and deletes) it.
    if (owned && windows) windows->RegisterStyle(style);
    try {
        // Thrown inside the try block so that a missing window system takes the same cleanup path
        // as later failures.
        if (!windows) throw YException(YString("The window system is not running."));
        if (!windows->GetBackEnd()) windows->SetBackEnd();
        InstallControlServices();
        if (!m_rootControl) m_rootControl = std::make_unique<YControl>(nullptr, YString("root"));
        if (!m_style) {
            if (style) {
                // Set before Prepare, so that a failing Prepare is undone by the SetModuleStyle
                // call in the handler.
                SetModuleStyle(style, owned);
                style->SetOwnerModule(this);
                style->Prepare(this);
            } else {
                CreateStyle(override);
            }
        }
    } catch (const YException& e) {
        if (windows)
            windows->ShowErrorMessageBox(
                JoinText({YString("Could not initialize the GUI subsystem.\n\nError: "), e.GetMessage()}));
        // Covers a failure before the module took the style over. Once it is m_style, the
        // SetModuleStyle call below releases it instead, so the registration is given back once.
        if (owned && style != m_style) windows->ReleaseStyle(style);
        m_rootControl.reset();
        SetModuleStyle(nullptr, false);
        throw;
    }
}

void YWindowsModule::CloseYWindows() {
    // The destructor calls this method, and an exception leaving a destructor would end the
    // program, so whatever the tree throws while it goes is caught.
    try {
        // Taken out first: while the tree goes, the module no longer offers it.
        std::unique_ptr<YControl> root = std::move(m_rootControl);
        root.reset();
    } catch (...) {
        return;
    }
    // The style goes after the controls, so it is still held while they are destroyed. A second
    // call finds both empty and changes nothing.
    SetModuleStyle(nullptr, false);
}
