/*
 * Builds the engine's table of path macros and expands such macros in texts. CreatePathMacros
 * fills two parallel lists, names in braces and their values, first from the system's special
 * folders and then from the directory items of the installer definition. The prefix of a
 * directory's default is itself expanded with the entries defined so far, so it can use the
 * folders and the directories before it, not those after it. ReplaceMacros pairs both lists by
 * index, which is why DefinePathMacro adds to both at once.
 */
#include "installer/YPathMacros.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "installer/InstallerText.h"
#include "installer/YKestrawinEngine.h"
#include "system/module/YModule.h"
#include "xml/YXMLIterator.h"

namespace {

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// The base names of the special-folder kinds 0 to 20, in kind order.
constexpr const char* kFolderMacroNames[] = {
    "data",          "userdata",  "user",       "documents",         "userdocuments",
    "programfiles",  "components", "startmenu", "userstartmenu",     "startmenuprograms",
    "userstartmenuprograms", "desktop", "userdesktop", "system", "lib",
    "fonts",         "download",  "mymusic",    "myvideo",           "mypictures",
    "temp",
};

} // namespace

int32_t FindAsciiNoCase(const YString& text, const YString& needle, int32_t start) {
    const int32_t length = text.GetLength(), count = needle.GetLength();
    // An empty needle is found at start itself, up to and including the end of the text.
    if (count == 0) return start <= length ? start : -1;
    for (int32_t at = start; at + count <= length; ++at) {
        int32_t i = 0;
        while (i < count && FoldAscii(text.GetAt(at + i)) == FoldAscii(needle.GetAt(i))) ++i;
        if (i == count) return at;
    }
    return -1;
}

int32_t ReplaceMacros(YString& text, const YStringArray& names, const YStringArray& values) {
    int32_t total = 0;
    if (names.IsEmpty()) return 0;
    // A name without a value at the same index is ignored rather than read past the end of the
    // shorter list.
    const int32_t entries = std::min(names.GetCount(), values.GetCount());
    for (int32_t pass = 0; pass < kMaxMacroPasses; ++pass) {
        int32_t count = 0;
        for (int32_t i = 0; i < entries; ++i) {
            int32_t start = 0;
            for (int32_t at; (at = FindAsciiNoCase(text, names[i], start)) >= 0;) {
                // The length is tested before a replacement, so the text can end up longer than
                // the limit by what one value adds. The count returned includes this unfinished
                // pass.
                if (text.GetLength() > kMaxExpandedLength) return total + count;
                text.Delete(at, names[i].GetLength());
                text.Insert(at, values[i]);
                ++count;
                // Searching goes on behind the inserted value, so a value holding its own name is
                // not expanded again in this pass. With {a} = "x{a}" each pass adds one "x", which
                // makes 16 replacements in all. A name later in the list is still found inside the
                // new value in the same pass.
                start = at + values[i].GetLength();
            }
        }
        total += count;
        if (count == 0) break;
    }
    return total;
}

bool ReplaceFirst(YString& text, const YString& search, const YString& replacement, bool caseSensitive) {
    const int32_t at = caseSensitive ? text.Find(search) : FindAsciiNoCase(text, search, 0);
    if (at < 0) return false;
    text.Delete(at, search.GetLength());
    text.Insert(at, replacement);
    return true;
}

void YKestrawinEngine::DefinePathMacro(const YString& name, const YString& value) {
    m_pathMacroNames.Add(Cat("{", name, "}"));
    m_pathMacroValues.Add(value);
}

void YKestrawinEngine::CreatePathMacros() {
    WriteLogLine("Creating path macros");
    // Starting from empty lists keeps a second call from adding to old entries. Of two equal names
    // the earlier one wins, as it has replaced the occurrences before the later one is tried.
    m_pathMacroNames = YStringArray();
    m_pathMacroValues = YStringArray();
    static const YString kContext("Creating path macros");
    // The bound must match kFolderMacroNames, which has 21 names for the kinds 0 to 20.
    for (int32_t kind = 0; kind <= 20; ++kind) {
        const YString base(YString::FromCString(kFolderMacroNames[kind]));
        // A folder this host cannot resolve leaves its macros out (texts keep the names); any
        // other failure is reported, and the next kind follows either way. The "32" form keeps the
        // folder as resolved, the "64" form drops its " (x86)", and the plain form follows the system.
        RunGuarded(kContext, [&] {
            // Resolved before the first definition, so a failure leaves out all three forms
            // together.
            const YString folder32 = YModule::GetSpecialFolder(kind);
            DefinePathMacro(Cat(base, "32"), folder32);
            YString folder64 = folder32;
            folder64.Replace(" (x86)", YString(), true);
            DefinePathMacro(base, m_is64BitSystem ? folder64 : folder32);
            DefinePathMacro(Cat(base, "64"), folder64);
        });
    }
    DefinePathMacro(".exe", ".exe");

    YVariant flag;
    for (YXMLItem* item = m_installerDefinition.GetFirstSubItem(); item; item = item->GetNext()) {
        if (!EqualsNoCase(item->GetName(), "directory")) continue;
        // Without a "windows" attribute the directory applies; with one, it applies unless the
        // number is 0. The result is stored on the item, where the second loop reads it.
        const bool applies = !item->HasAttribute("windows") || item->GetCachedAttribute().ToInt32() != 0;
        flag.SetInt8(applies ? 1 : 0);
        item->SetAttribute("Available", flag);
    }
    for (YXMLItem* item = m_installerDefinition.GetFirstSubItem(); item; item = item->GetNext()) {
        if (!EqualsNoCase(item->GetName(), "directory")) continue;
        if (item->HasAttribute("Available") && item->GetCachedAttribute().ToInt32() == 0) continue;
        try {
            YString value = item->GetRequiredAttribute("default").ToText();
            const YString prefix = item->GetRequiredAttribute("defaultprefix").ToText();
            YString expanded = prefix;
            ReplaceMacros(expanded, m_pathMacroNames, m_pathMacroValues);
            // With prefix "{data}", default "{data}/Presets" and {data} = "/srv", the value
            // becomes "/srv/Presets". A default that does not contain the prefix stays as it is.
            ReplaceFirst(value, prefix, expanded, false);
            const YString id = item->GetRequiredAttribute("id").ToText();
            // The destination ignores its default and is set to the maker's folder under program
            // files.
            if (EqualsNoCase(id, "destination"))
                value = CombinePaths(YModule::GetSpecialFolder(YModule::kProgramFiles), YModule::kMakerFolder);
            DefinePathMacro(id, value);
        } catch (const YException& e) {
            GetApplication().ShowErrorMessage(e.GetMessage(), YString());
        }
    }
}
