#include "system/module/YModule.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/codecs/YCodePage.h"
#include "core/codecs/YUTF8.h"
#include "core/containers/YHashMap.h"
#include "core/containers/YScratchBufferList.h"
#include "core/text/YPathText.h"
#include "platform/InstructionLevel.h"
#include "platform/Process.h"
#include "platform/HostFolders.h"
#include "platform/Thread.h"
#include "platform/window/WindowCore.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YSystem.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"

#include <atomic>
#include <cstring>

namespace {

YModule* MakePlainModule(const YString&) { return new YModule(); }

std::atomic<YModuleFactory> g_moduleFactory{&MakePlainModule};
std::atomic<bool> g_startupMessageShowing{false};

// The signal code's free work blocks go with the library: each list is emptied under its own lock,
// the five size classes first, then the big blocks. Blocks still in use stay with their holders.
void ReleaseScratchBuffers() noexcept {
    auto empty = [](YScratchBufferList& list) {
        list.GetLock().Lock(true, 0, 0);
        list.FreeAll();
        list.GetLock().Unlock(0);
    };
    YScratchBufferPool& pool = GetScratchBufferPool();
    for (int32_t sizeClass = 0; sizeClass < YScratchBufferPool::kClassCount; ++sizeClass)
        empty(pool.GetList(sizeClass));
    empty(GetLargeScratchBufferList());
}

// Arguments and the program's path are mostly paths: their bytes come back unchanged when they go
// to the system again, also where they are no valid UTF-8.
YString FromHostText(const char* text) { return FromHostPath(text); }

} // namespace

YModule::YModule() {
    GetSystem().Start();
    m_guiThread = platform::CurrentThreadId();
    platform::SetDenormalsToZeroForThread();
    YSystem::StartFontLibrary();
}

YModule::~YModule() {
    ReleaseScratchBuffers();
    ycodec::ReleaseCodecRegistry();
    YSystem::EndFontLibrary();
}

void YModule::SetName(const YString& name) { m_name = name; }

void YModule::Initialize() {
    RunGuarded("YModule::Initialize", [this] {
        const std::string program = platform::GetProgramFile();
        if (program.empty()) return;
        m_executablePath = NormalizePath(FromHostText(program.c_str()));
        if (m_dataFolderName.IsEmpty()) m_dataFolderName = ExtractFileNameWithoutExtension(m_executablePath);
        YSystem& system = GetSystem();
        if (system.GetBuiltInResourceStream().GetSize() > 0) return;
        // A program without an extension gets one: "tool" carries its resources in "tool.yrf".
        const YString resourceFile = ReplaceFileExtension(m_executablePath, "yrf");
        if (YFile::IsFile(resourceFile)) system.SetBuiltInResourceFile(resourceFile);
    });
}

int32_t YModule::Run() { return 0; }

YModule* YModule::GetModule(const YString& name) {
    YLockGuard guard(&GetSystem().GetModuleRegistryLock(), true, 0);
    YStringObjectMap<YModule>& registry = GetModuleRegistry();
    if (YModule* module = registry.Find(name)) return module;
    YModule* module = CreateApplicationModule(name);
    registry.Insert(name, module);
    module->Initialize();
    return module;
}

void SetApplicationModuleFactory(YModuleFactory factory) {
    g_moduleFactory.store(factory ? factory : &MakePlainModule);
}

YModule* CreateApplicationModule(const YString& name) {
    YModule* module = g_moduleFactory.load()(name);
    module->SetName(name);
    return module;
}

void ShowStartupError(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    const std::string line(reinterpret_cast<const char*>(bytes.GetData()), static_cast<size_t>(bytes.GetSize()));
    // Set while the message is up, however it ends.
    struct ShowingFlag {
        ShowingFlag() { g_startupMessageShowing.store(true); }
        ~ShowingFlag() { g_startupMessageShowing.store(false); }
    } showing;
    // The box is the display's, connected by the window system when it started; without a display
    // the text goes to the error output.
    if (!platform::window::ShowMessageBox("Error", line)) platform::WriteToStandardError(line + "\n");
}

bool IsStartupMessageShowing() { return g_startupMessageShowing.load(); }

int32_t RunProgram(int argc, const char* const* argv) {
    // Outside the guarded block: a module that cannot be built leaves through the caller.
    YModule* module = YModule::GetModule("");
    int32_t exitCode = 0;
    try {
        YStringArray& arguments = module->GetArguments();
        for (int i = 1; i < argc; ++i) arguments.Add(FromHostText(argv[i]));
        if (arguments.IsEmpty()) {
            const std::string program = platform::GetProgramFile();
            arguments.Add(FromHostText(!program.empty() ? program.c_str() : argc > 0 ? argv[0] : ""));
        }
        module->Initialize();
        try {
            exitCode = module->Run();
        } catch (const YException&) {
            exitCode = -1;
        }
    } catch (const YException& exception) {
        ShowStartupError(exception.GetMessage());
        exitCode = -1;
    }
    GetModuleRegistry().Clear(false, true);
    GetSystem().Shutdown();
    return exitCode;
}
