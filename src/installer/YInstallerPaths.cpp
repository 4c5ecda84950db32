/*
 * Decides from the text alone, without looking at the disk, whether a file name or relative path
 * is plain; the two Check functions turn a refusal into a YException that quotes the text.
 */
#include "installer/YInstallerPaths.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"

namespace {

// Refuses an empty range, "." and "..", while names such as "..." or ".cfg" pass.
bool IsPlainName(const YString& name, int32_t start, int32_t end) {
    const int32_t length = end - start;
    if (length <= 0) return false;
    if (length == 1 && name.GetAt(start) == u'.') return false;
    if (length == 2 && name.GetAt(start) == u'.' && name.GetAt(start + 1) == u'.') return false;
    for (int32_t i = start; i < end; ++i) {
        const char16_t c = name.GetAt(i);
        if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
    }
    return true;
}

} // namespace

bool IsRelativePlainPath(const YString& path) {
    // One pass over the units: every step between the slashes a plain name.
    return path.VisitText([](const auto* chars, int32_t length) {
        if (length == 0) return false;
        int32_t start = 0;
        // Runs one past the end, where an assumed slash closes the last step. In "a/b" the steps
        // end at 1 and 3; "a/" fails at 2 on an empty step, and "a/../b" fails at 4. A leading
        // slash fails at 0.
        for (int32_t i = 0; i <= length; ++i) {
            const char16_t c = i < length ? static_cast<char16_t>(chars[i]) : u'/';
            if (c == u'\\' || c == u':' || c == 0) return false;
            if (c != u'/') continue;
            const int32_t step = i - start;
            if (step == 0 || (step == 1 && chars[start] == '.') ||
                (step == 2 && chars[start] == '.' && chars[start + 1] == '.'))
                return false;
            start = i + 1;
        }
        return true;
    });
}

void CheckRelativePackagePath(const YString& path) {
    if (!IsRelativePlainPath(path)) throw YException(YFormatter("Invalid package path \"{0}\".").AddText(path));
}

void CheckPlainName(const YString& name) {
    if (!IsPlainName(name, 0, name.GetLength()))
        throw YException(YFormatter("Invalid file name \"{0}\" in package.").AddText(name));
}
