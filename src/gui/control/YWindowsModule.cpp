// The GUI module: the window-system object's life follows the modules alive, and a module's start
// gives it its back end, root control and style.

#include "gui/control/YWindowsModule.h"

#include "core/YException.h"
#include "gui/control/ControlText.h"
#include "gui/control/YControl.h"
#include "gui/control/YStyle.h"
#include "core/text/YPathText.h"
#include "gui/window/YWindows.h"
#include "gui/settings/YGlobalSettings.h"
#include "system/files/YFile.h"
#include "xml/YXMLItem.h"

#include <memory>

namespace {
YCriticalSection& WindowSystemLock() {
    static YCriticalSection lock;
    return lock;
}
int32_t g_usage = 0;
std::unique_ptr<YWindows> g_ownedWindows;
YWindowsModule::SettingsReader g_settingsReader = &YWindowsModule::ReadGlobalGUISettings;
} // namespace

void YWindowsModule::ReadGlobalGUISettings(YGUISettings& settings) {
    ReadGPUSettings();
    const YGlobalSettings& global = GetGlobalSettings();
    settings.hdpi = global.hdpi != 0;
    settings.enablePluginKeyboardInput = global.enablePluginKeyboardInput != 0;
    settings.enable = global.enable;
    settings.doc = global.doc;
    settings.fps = global.fps;
}

void YWindowsModule::SetSettingsReader(SettingsReader reader) { g_settingsReader = reader; }

YWindowsModule::YWindowsModule() {
    YLockGuard lock(&WindowSystemLock());
    if (++g_usage == 1 && !GetWindows()) {
        g_ownedWindows = std::make_unique<YWindows>();
        if (g_settingsReader) g_settingsReader(g_ownedWindows->GetSettings());
        g_ownedWindows->StartTick();
    }
}

YWindowsModule::~YWindowsModule() {
    CloseYWindows();
    YLockGuard lock(&WindowSystemLock());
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

static YWindowsModule::StyleMaker& TheStyleMaker() {
    static YWindowsModule::StyleMaker maker = nullptr;
    return maker;
}

void YWindowsModule::SetStyleMaker(StyleMaker maker) { TheStyleMaker() = maker; }

YString YWindowsModule::GetStyleConfigurationPath(bool perModule) {
    return CombinePaths(GetDataPath_User(perModule ? GetDataFolderName() : YString(), false),
                        YString("StyleSettingsV13.cfg"));
}

bool YWindowsModule::LoadStyleConfiguration(YXMLItem& item) {
    if (perModuleStyleConfiguration) {
        const YString own = GetStyleConfigurationPath(true);
        if (YFile::Exists(own)) {
            item.LoadFromFile(own);
            m_styleSource = 1;
            return false;
        }
    }
    item.LoadFromFile(GetStyleConfigurationPath(false));
    m_styleSource = 0;
    return perModuleStyleConfiguration;
}

void YWindowsModule::CreateStyle(const YXMLItem* override) {
    StyleMaker maker = TheStyleMaker();
    YXMLItem item;
    auto make = [&](const YXMLItem& configuration) {
        if (!maker) return;
        m_ownedStyle.reset(maker(*this, configuration));
        m_style = m_ownedStyle.get();
    };
    try {
        const bool stoodIn = LoadStyleConfiguration(item);
        if (override && stoodIn) item.Merge(*override);
        make(item);
    } catch (const YException&) {
        m_styleSource = -1;
        make(override ? *override : item);
    }
    if (!m_style)
        throw YException(
            YString("No style couldn't be created. Ensure you have any fonts installed in your "
                    "operating system. Consider reinstalling the software and/or operating system."),
            YErrorCode::General);
}

void YWindowsModule::InitializeGUISubsystem(YStyle* style, const YXMLItem* override) {
    YWindows* windows = GetWindows();
    try {
        if (!windows) throw YException(YString("The window system is not running."));
        if (!windows->GetBackEnd()) windows->SetBackEnd();
        InstallControlServices();
        if (!m_rootControl) m_rootControl = std::make_unique<YControl>(nullptr, YString("root"));
        if (!m_style) {
            if (style)
                m_style = style;
            else
                CreateStyle(override);
        }
    } catch (const YException& e) {
        if (windows)
            windows->ShowErrorMessageBox(
                JoinText({YString("Could not initialize the GUI subsystem.\n\nError: "), e.GetMessage()}));
        m_rootControl.reset();
        m_style = nullptr;
        m_ownedStyle.reset();
        throw;
    }
}

void YWindowsModule::CloseYWindows() {
    try {
        // Taken out first: while the tree goes, the module no longer offers it.
        std::unique_ptr<YControl> root = std::move(m_rootControl);
        root.reset();
    } catch (...) {
        return;
    }
    m_style = nullptr;
    m_ownedStyle.reset();
}
