#include "system/module/YFrameworkGlobals.h"

#include "core/codecs/YCodePage.h"
#include "core/containers/YFileTypeList.h"
#include "core/containers/YHashMap.h"
#include "core/values/YRandomState.h"
#include "core/containers/YScratchBufferList.h"
#include "platform/SystemTime.h"
#include "system/events/YEvent.h"
#include "system/module/YModule.h"
#include "system/module/YSystem.h"

namespace {

// The code pages' tables and codecs are constant data; what the registry builds while the program
// runs (the name table and the reverse maps) is freed at this object's place in the exit order.
struct YCodePageRegistry {
    YCodePageRegistry() = default;
    YCodePageRegistry(const YCodePageRegistry&) = delete;
    YCodePageRegistry& operator=(const YCodePageRegistry&) = delete;
    ~YCodePageRegistry() { ycodec::ReleaseCodecRegistry(); }
};

struct YFileTypeLists {
    YFileTypeLists() {
        audio.Add("Audio files", "wav;rf64;yaf;aif;aiff;mp3;flac");
        image.Add("Image files", "png;jpg;jpeg;tga;yimg");
        text.Add("Text files", "txt;rtf;doc;pdf");
        neuralAmp.Add("NeuralAmp files", "nam");
    }

    YFileTypeList audio;
    YFileTypeList image;
    YFileTypeList text;
    YFileTypeList neuralAmp;
};

// The members are built in the order they are declared and destroyed in the reverse order.
struct YFrameworkGlobals {
    // The generator the signal code and the documents draw from; a static initialiser that draws
    // before this runs finds it unseeded.
    YFrameworkGlobals() { GetRandomState().SetState(platform::MonotonicMilliseconds()); }

    YSystem system;
    // The scratch lists come before the modules: a module still registered at exit empties them
    // when it is deleted, so they must outlive the registry.
    YScratchBufferPool scratchBuffers;
    YScratchBufferList largeScratchBuffers;
    YStringObjectMap<YModule> modules;
    YPendingEventOwner pendingEventOwner;
    YCodePageRegistry codePages;
    YFileTypeLists fileTypes;
};

YFrameworkGlobals& Globals() {
    static YFrameworkGlobals globals;
    return globals;
}

// Builds the objects before the entry function even when no static initialiser asks for them.
[[maybe_unused]] const bool g_initialised = (InitFrameworkGlobals(), true);

} // namespace

void InitFrameworkGlobals() { Globals(); }

YSystem& GetSystem() { return Globals().system; }

YStringObjectMap<YModule>& GetModuleRegistry() { return Globals().modules; }

YPendingEventOwner& GetGlobalPendingEventOwner() { return Globals().pendingEventOwner; }

const YFileTypeList& GetAudioFileTypes() { return Globals().fileTypes.audio; }
const YFileTypeList& GetImageFileTypes() { return Globals().fileTypes.image; }
const YFileTypeList& GetTextFileTypes() { return Globals().fileTypes.text; }
const YFileTypeList& GetNeuralAmpFileTypes() { return Globals().fileTypes.neuralAmp; }

YScratchBufferPool& GetScratchBufferPool() { return Globals().scratchBuffers; }
YScratchBufferList& GetLargeScratchBufferList() { return Globals().largeScratchBuffers; }
