/*
 * Builds a name from two word lists without loading or indexing them: it seeks to a random byte
 * and takes the line after it. An exception from either draw abandons the whole name for the local
 * date and time.
 */
#include "presets/YRandomPresetName.h"

#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/values/YDateTime.h"
#include "core/values/YRandomState.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"

YString RandomWord(int32_t listNumber) {
    const YString path = YModule::GetDataPath_File_User(
        YFormatter("WORDLIST{0}.txt").AddInteger(listNumber).GetResult(), false);
    YFileStream file(path, YFileStream::kRead);
    const int64_t size = file.GetSize();
    if (size <= 0) throw YException("The word list is empty.");
    int64_t position = GetRandomState().Draw();
    // Wraps the draw into the file: with 1000 bytes, a draw of 2345 becomes 345.
    if (position >= size) position %= size;
    file.Seek(position, YStream::kFromStart);
    YString line;
    file.ReadLine(line);
    // The first read only finishes the line the seek landed in; this one gets a whole word.
    file.ReadLine(line);
    line.TrimLeft();
    line.TrimRight();
    return line;
}

YString RandomPresetName() {
    try {
        const YString second = RandomWord(2);
        YString name = RandomWord(1);
        name.Append(u' ');
        name.Append(second);
        name.MakeLowerCase();
        if (!name.IsEmpty()) {
            const char16_t first = name.GetAt(0);
            if (first >= u'a' && first <= u'z') {
                YString rest = name.Mid(1, INT32_MAX);
                name = YString();
                // Small and capital ASCII letters lie 32 apart: 's' (115) becomes 'S' (83).
                name.Append(static_cast<char16_t>(first - 32));
                name.Append(rest);
            }
        }
        return name;
    } catch (const YException&) {
        YDateTime now;
        now.SetToLocalTime();
        YString text;
        now.ToText(text);
        return text;
    }
}
