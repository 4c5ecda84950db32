// Text operations on paths.

#include "core/text/YPathText.h"

#include "core/codecs/HostPath.h"
#include "platform/CurrentDirectory.h"

#include <algorithm>
#include <string>

namespace {

// The position of the last character at or before bound, or -1.
int32_t FindLast(const YString& text, char16_t character, int32_t bound = INT32_MAX) {
    for (int32_t i = std::min(bound, text.GetLength() - 1); i >= 0; --i) {
        if (text.GetAt(i) == character) return i;
    }
    return -1;
}

// A backslash wins over any later slash: the name part of 'a\b/c' is 'b/c'.
int32_t FindLastSeparator(const YString& path) {
    const int32_t backslash = FindLast(path, u'\\');
    return backslash >= 0 ? backslash : FindLast(path, u'/');
}

bool IsOnly(const YString& text, char16_t character) {
    return text.GetLength() == 1 && text.GetAt(0) == character;
}

bool StartsWith(const YString& text, const char16_t* prefix, int32_t count) {
    if (text.GetLength() < count) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (text.GetAt(i) != prefix[i]) return false;
    }
    return true;
}

bool EndsWith(const YString& text, const char16_t* suffix, int32_t count) {
    const int32_t offset = text.GetLength() - count;
    if (offset < 0) return false;
    for (int32_t i = 0; i < count; ++i) {
        if (text.GetAt(offset + i) != suffix[i]) return false;
    }
    return true;
}

bool IsParentStep(const YString& path) {
    return StartsWith(path, u"../", 3) || (path.GetLength() == 2 && StartsWith(path, u"..", 2));
}

// "../" as the whole text or after a "/": resolving stops there, since removing a ".." step
// would change where the path leads.
bool EndsWithParentStep(const YString& path) {
    return EndsWith(path, u"/../", 4) || (path.GetLength() == 3 && EndsWith(path, u"../", 3));
}

bool IsAbsolute(const YString& path) {
    // Drive letters and network prefixes are kept as text forms; a leading "/" is the host's root.
    return (path.GetLength() >= 2 && path.GetAt(1) == u':') || StartsWith(path, u"\\\\", 2) ||
           StartsWith(path, u"/", 1);
}

// "\" becomes "/" and one trailing "/" goes, unless the path is the root itself.
YString WithSlashes(YString path) {
    path.ReplaceCharacter(u'\\', u'/');
    const int32_t length = path.GetLength();
    if (length > 1 && path.GetAt(length - 1) == u'/') path.Delete(length - 1, 1);
    return path;
}

} // namespace

YString CombinePaths(const YString& first, const YString& second) {
    // A first path of only "/" is the host's root and is kept, so that "/" joined with "usr" gives
    // "/usr".
    if (first.IsEmpty() || IsOnly(first, u'\\')) return second;
    if (second.IsEmpty() || IsOnly(second, u'/') || IsOnly(second, u'\\')) return first;
    YString head = first;
    YString tail = second;
    if (head.GetAt(head.GetLength() - 1) != u'/') head.Append(u'/');
    if (tail.GetAt(0) == u'/') tail.Delete(0, 1);
    while (head.GetLength() >= 2 && IsParentStep(tail)) {
        if (EndsWithParentStep(head)) break;
        tail.Delete(0, 3);
        // The "/" before the trailing one starts the last component; it stays.
        const int32_t cut = FindLast(head, u'/', head.GetLength() - 2);
        head = cut < 0 ? YString() : head.Mid(0, cut + 1);
    }
    if (!tail.IsEmpty()) head.Append(tail);
    return head;
}

YString ExtractFilePath(const YString& path) {
    const int32_t separator = FindLastSeparator(path);
    return separator < 0 ? YString() : path.Mid(0, separator);
}

YString ExtractFileName(const YString& path) {
    const int32_t separator = FindLastSeparator(path);
    return separator < 0 ? path : path.Mid(separator + 1, INT32_MAX);
}

YString ExtractFileNameWithoutExtension(const YString& path) {
    YString name = ExtractFileName(path);
    const int32_t dot = FindLast(name, u'.');
    return dot < 0 ? name : name.Mid(0, dot);
}

YString ExtractFileExtension(const YString& path) {
    const YString name = ExtractFileName(path);
    const int32_t dot = FindLast(name, u'.');
    return dot < 0 ? YString() : name.Mid(dot + 1, INT32_MAX);
}

YString ReplaceFileExtension(const YString& path, const YString& extension) {
    const int32_t separator = FindLastSeparator(path);
    const int32_t dot = FindLast(path, u'.');
    YString result;
    if (dot >= 0 && dot >= separator) {
        result = path.Mid(0, dot + 1);
    } else {
        result = path;
        result.Append(u'.');
    }
    result.Append(extension);
    return result;
}

YString NormalizePath(const YString& path) {
    if (path.IsEmpty()) return path;
    if (IsAbsolute(path)) return WithSlashes(path);
    // The system always reports an absolute directory; anything else (or a failure, which gives
    // the empty text) leaves the path relative rather than placing it under the root.
    const YString directory = FromHostPath(platform::CurrentDirectory());
    if (!IsAbsolute(directory)) return WithSlashes(path);
    YString combined = WithSlashes(directory);
    if (combined.GetAt(combined.GetLength() - 1) != u'/') combined.Append(u'/');
    combined.Append(path);
    return WithSlashes(combined);
}
