// Text operations on paths.

#include "core/text/YPathText.h"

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

void AppendCodePoint(YString& text, char32_t code) {
    if (code < 0x10000) {
        text.Append(static_cast<char16_t>(code));
        return;
    }
    code -= 0x10000;
    text.Append(static_cast<char16_t>(0xD800 + (code >> 10)));
    text.Append(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
}

// The system hands out directory names as UTF-8. Bytes that do not form a valid sequence
// (overlong forms, surrogates, values beyond U+10FFFF, cut sequences) become U+FFFD one byte at a
// time, so a damaged name still gives a text of plausible length.
YString DecodeUtf8(const std::string& bytes) {
    YString text;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = data[i];
        int32_t extra = 0;
        char32_t code = lead;
        char32_t minimum = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else if (lead >= 0x80) {
            extra = -1;
        }
        bool valid = extra >= 0 && i + static_cast<std::size_t>(extra) < size;
        for (int32_t k = 1; valid && k <= extra; ++k) {
            const unsigned char next = data[i + k];
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        valid = valid && code >= minimum && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
        if (!valid) {
            text.Append(u'\uFFFD');
            ++i;
            continue;
        }
        AppendCodePoint(text, code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return text;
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
    const YString directory = DecodeUtf8(platform::CurrentDirectory());
    if (!IsAbsolute(directory)) return WithSlashes(path);
    YString combined = WithSlashes(directory);
    if (combined.GetAt(combined.GetLength() - 1) != u'/') combined.Append(u'/');
    combined.Append(path);
    return WithSlashes(combined);
}
