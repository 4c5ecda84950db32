/*
 * Parses the uninstall store into memory and answers lookups from there. Open reads the file line
 * by line, remembering the current "[name]" header and filing each value line under it; ReadValue
 * then scans those lists without touching the file, so later changes to it show only after another
 * Open.
 */
#include "system/files/YUninstallEntries.h"

#include "core/YLockGuard.h"
#include "core/format/YFormatter.h"
#include "core/text/YPathText.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"

namespace {

// A carriage return is stripped at the end only, which lets files with CRLF line ends parse like
// the others.
YString Trimmed(const YString& text) {
    int32_t start = 0;
    int32_t end = text.GetLength();
    while (start < end && (text.GetAt(start) == u' ' || text.GetAt(start) == u'\t')) ++start;
    while (end > start &&
           (text.GetAt(end - 1) == u' ' || text.GetAt(end - 1) == u'\t' || text.GetAt(end - 1) == u'\r'))
        --end;
    return text.Mid(start, end - start);
}

} // namespace

YString YUninstallEntries::GetStorePath() {
    return CombinePaths(YModule::GetSpecialFolder(YModule::kCommonData), "UninstallEntries.ini");
}

void YUninstallEntries::Open(const YString& path) {
    m_names = YStringArray();
    m_entries = YStringArray();
    m_keys = YStringArray();
    m_values = YStringArray();
    if (!YFile::IsFile(path)) return;
    YFileStream file(path, YFileStream::kRead);
    YString current;
    bool inEntry = false;
    YString line;
    // Skipped lines count too, so the reported number is the line's place in the file.
    for (int32_t number = 1; file.TryReadLine(line); ++number) {
        const YString text = Trimmed(line);
        if (text.IsEmpty() || text.GetAt(0) == u';' || text.GetAt(0) == u'#') continue;
        const int32_t length = text.GetLength();
        // An empty "[]" fails the length test and ends up reported as malformed.
        if (text.GetAt(0) == u'[' && text.GetAt(length - 1) == u']' && length > 2) {
            current = Trimmed(text.Mid(1, length - 2));
            inEntry = true;
            // Added even if no values follow; a repeated header counts twice.
            m_names.Add(current);
            continue;
        }
        const int32_t equals = text.Find("=");
        // Rejects values before the first header, lines without "=" and lines with an empty key.
        if (!inEntry || equals <= 0) {
            ReportSystemException(YFormatter("Skipped malformed uninstall entry line {0} of \"{1}\".")
                                      .AddInteger(number)
                                      .AddText(path)
                                      .GetResult());
            continue;
        }
        m_entries.Add(current);
        m_keys.Add(Trimmed(text.Mid(0, equals)));
        // The first "=" divides: "Cmd=a=b" has length 7 and equals 3, leaving "a=b" as the value.
        m_values.Add(Trimmed(text.Mid(equals + 1, length - equals - 1)));
    }
}

// The first match wins among duplicates; out is untouched when nothing matches.
bool YUninstallEntries::ReadValue(YString& out, const YString& entryName, const YString& valueName) const {
    for (int32_t i = 0; i < m_entries.GetCount(); ++i) {
        if (m_entries[i].CompareNoCase(entryName) == 0 && m_keys[i].CompareNoCase(valueName) == 0) {
            out = m_values[i];
            return true;
        }
    }
    return false;
}
