#pragma once

#include "core/Forward.h"
#include "core/text/YString.h"
#include "core/text/YStringArray.h"
#include "system/events/YEvent.h"
#include "system/streams/YFileStream.h"

#include <cstdint>

// A program unit that runs on the framework; modules are kept by name in the module registry
// (GetModuleRegistry, YFrameworkGlobals.h), which deletes those still registered at exit.
//
// Constructing a module starts the library: the system object (once), the calling thread as the
// GUI thread, flush-to-zero and denormals-are-zero on that thread, and the font library of the
// drawing layer (through the system object's hook). Destroying it releases what it started.
class YModule : public YEventTarget {
public:
    YModule();
    // Also releases the codec registry's name table and the code pages' reverse maps, which
    // were built while the module ran, and frees the free blocks of the signal code's scratch pool.
    ~YModule() override;

    virtual void SetName(const YString& name);
    // Records the program's path and, unless set before, the data-folder name (the program's file
    // name without extension); when the program carries no built-in resources and a file
    // "<program>.yrf" lies beside it, that file becomes the built-in resource library. Never
    // throws.
    virtual void Initialize();
    // The module's work; the result is the program's exit code. The base does nothing and gives 0.
    virtual int32_t Run();

    const YString& GetName() const { return m_name; }
    const YString& GetExecutablePath() const { return m_executablePath; }
    const YString& GetDataFolderName() const { return m_dataFolderName; }
    void SetDataFolderName(const YString& name) { m_dataFolderName = name; }
    uint64_t GetGUIThread() const { return m_guiThread; }
    YStringArray& GetArguments() { return m_arguments; }
    // The stream over the process's standard input and output; it never closes them.
    YStdioStream& GetStandardStreams() { return m_standardStreams; }

    // The registered module of the name (letter case ignored), created through
    // CreateApplicationModule and initialised when there is none yet.
    static YModule* GetModule(const YString& name);

    // --- Data folders and special folders (YDataFolders.cpp) ---

    // Special-folder kinds.
    enum SpecialFolder : int32_t {
        kCommonData = 0,      // the all-users data folder of the maker
        kUserData = 1,        // the user's data folder of the maker
        kDocumentsParent = 2, // the folder that holds the user's documents folder
        kCommonDocuments = 3,
        kDocuments = 4,
        kProgramFiles = 5,
        kCommonProgramFiles = 6,
        kCommonStartMenu = 7,
        kStartMenu = 8,
        kCommonPrograms = 9,
        kPrograms = 10,
        kCommonDesktop = 11,
        kDesktop = 12,
        kSystemFolder = 13,
        kCommonLibrary = 14, // "LIB" in the all-users data folder
        kFonts = 15,
        kDownloads = 16,
        kMusic = 17,
        kVideos = 18,
        kPictures = 19,
        kTemporary = 20,
        kWorkFolder = 21, // "!temp" in the user's data folder, created at every request
        kSpecialFolderCount = 22,
    };
    // The folder of a kind, "/" separators, no trailing "/"; resolved once per process. Kinds
    // outside 0 to 21 throw "Unknown special folder ({0})." (code 0).
    static YString GetSpecialFolder(int32_t kind);
    // The special folders are read from the host once per process; tests that move the host's
    // folders (a second home in the same process) have them read again on the next call.
    static void ResetSpecialFoldersForTesting();
    // The user's data subfolder, created when missing; with fallBack, an existing all-users
    // subfolder is returned instead of creating the user's.
    static YString GetDataPath_User(const YString& subfolder, bool fallBack);
    // The all-users data subfolder, created when missing.
    static YString GetDataPath_Global(const YString& subfolder);
    // A file in the user's data folder; with copy, a missing one is first copied from the
    // all-users data folder (when that has it).
    static YString GetDataPath_File_User(const YString& fileName, bool copy);
    static YString GetDataPath_File_Global(const YString& fileName);
    // The same inside the module's own data folders.
    static YString GetModuleDataPath_File_User(const YModule& module, const YString& fileName, bool copy);
    static YString GetModuleDataPath_File_Global(const YModule& module, const YString& fileName);

    // The maker's folder name inside the data folders.
    static constexpr char kMakerFolder[] = "Tovarine";

private:
    YString m_name;
    YString m_executablePath;
    YString m_dataFolderName;
    uint64_t m_guiThread = 0;
    YStringArray m_arguments;
    YStdioStream m_standardStreams;
};

// The application's factory for the module of a name; the application installs it during static
// initialisation. Without one, a plain YModule is made.
using YModuleFactory = YModule* (*)(const YString& name);
void SetApplicationModuleFactory(YModuleFactory factory);
// Creates the module through the installed factory and names it.
YModule* CreateApplicationModule(const YString& name);

// The program's entry function: creates the module of the empty name, hands it the arguments
// (argv[1] on; the program's own path alone when there are none), initialises and runs it, deletes
// every registered module and shuts the system down. Exit code: the run's result; -1 when a
// YException escapes the run (no message) or the start-up steps (shown with ShowStartupError).
int32_t RunProgram(int argc, const char* const* argv);

// Shows a start-up failure in the display's plain message box (no owner window, the caption
// "Error", the warning sign) and returns when it is closed; without a display connected (the
// window system connects it) the text goes to the standard error stream. The start-up message
// flag is set meanwhile: the window system's tick does nothing while it is.
void ShowStartupError(const YString& text);
bool IsStartupMessageShowing();
