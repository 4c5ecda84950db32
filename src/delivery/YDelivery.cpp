/*
 * Fetches files from the server or from a local source folder, and holds the rules for names,
 * relative paths and versions. DownloadFile turns each YException into a returned message, and an
 * empty text means success. The connection test builds on it and sets the offline flag from the
 * outcome. The constructor registers the object as the job services, and the destructor withdraws
 * it after the worker has been stopped.
 */
#include "delivery/YDelivery.h"

#include "core/format/YTextJoin.h"
#include "core/YException.h"
#include "core/format/YFormatter.h"
#include "core/format/YValueText.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "core/values/YBlockText.h"
#include "platform/SystemTime.h"
#include "platform/Thread.h"
#include "system/streams/YFileStream.h"
#include "system/module/YModule.h"
#include "system/files/YFile.h"
#include "net/YHTTPStream.h"
#include "net/YNetAddress.h"
#include "xml/YXMLIterator.h"

#include <cmath>
#include <cstdlib>
#include <new>

// Static, so all YDelivery objects share one state, and atomic, so threads can read it without a
// lock.
std::atomic<bool> YDelivery::s_offline{false};

namespace {

constexpr char kDownloadPrefix[] = "/download/";
// The characters of the prefix without its terminating zero. It must change together with the text
// above.
constexpr int32_t kDownloadPrefixLength = 10;

// The prefix is matched without case, so "/Download/a" counts too. A shorter path is turned down
// before the comparison.
bool StartsWithDownload(const YString& path) {
    return path.GetLength() >= kDownloadPrefixLength &&
           path.CompareNoCase(0, YString(kDownloadPrefix), 0, kDownloadPrefixLength) == 0;
}

// A copy target that passes on the body's progress to the caller's sink.
class ProgressForward : public YProgressSink {
public:
    explicit ProgressForward(YProgressSink& sink) : m_sink(sink) {}
    void SetProgressPosition(double position) override { m_sink.SetProgressPosition(position); }

private:
    YProgressSink& m_sink;
};

} // namespace

// Memory from the aligned operator new[] must go back through the aligned operator delete[] with
// the same alignment; a plain delete[] would be undefined behaviour.
void YDelivery::AlignedFree::operator()(uint8_t* block) const {
    ::operator delete[](block, std::align_val_t(kReceiveAlignment));
}

YDelivery::YDelivery()
    : m_receiveBuffer(static_cast<uint8_t*>(::operator new[](kBlockSize, std::align_val_t(kReceiveAlignment)))) {
    // The user's own folders, also in the elevated program; tests and the offline start-up
    // point them elsewhere.
    try {
        // Both lookups share one try, so when the first one throws the second is not made.
        // Construction goes on either way.
        m_downloadsFolder = YModule::GetSpecialFolder(YModule::kDownloads);
        m_profileFolder = YModule::GetSpecialFolder(YModule::kDocumentsParent);
    } catch (const YException&) {
    }
    // Registered last, when the buffer and the folders are in place.
    SetJobServices(this);
}

YDelivery::~YDelivery() {
    // The worker stops first, so that none of its jobs finds the services withdrawn.
    StopWorker();
    SetJobServices(nullptr);
}

// Points both bases to one host, after which DownloadFile's choice of base makes no difference.
// The path is appended as it is, so it has to bring its own leading slash.
void YDelivery::SetServerHost(const YString& host) {
    m_firstServerBase = host;
    m_secondServerBase = host;
}

// --- Seams of the system services ---

void YDelivery::SaveSettingsDocuments(bool) {}
void YDelivery::Pause(int32_t milliseconds) {
    platform::SleepMilliseconds(static_cast<uint32_t>(milliseconds));
}

void YDelivery::StartProgram(const YString& path, const YStringArray& arguments) {
    YFile::Execute(path, &arguments, YString(), false);
}

// --- Names ---

bool YDelivery::IsPlainFileName(const YString& name) {
    // Checked for every picture of a list at each start: read in place, without texts to compare.
    return name.VisitText([](const auto* chars, int32_t length) {
        // Only the exact names "." and ".." are refused here: "..." and ".abc" pass.
        if (length == 0 || (chars[0] == u'.' && (length == 1 || (length == 2 && chars[1] == u'.')))) return false;
        for (int32_t i = 0; i < length; ++i) {
            // The cast brings every character width to one type. A negative signed char would
            // become a large value and so not count as a control character below.
            const char16_t c = static_cast<char16_t>(chars[i]);
            if (c == u'/' || c == u'\\' || c == u':' || c < 32) return false;
        }
        return true;
    });
}

// The empty path is accepted and means the base folder itself. The test is on the text alone and
// never looks at the disk.
bool YDelivery::IsConfinedRelativePath(const YString& path) {
    if (path.IsEmpty()) return true;
    // Backslashes are refused outright, because the split below knows only "/" and would take
    // "a\..\b" for one harmless part.
    if (path.GetAt(0) == u'/' || path.Find(YString("\\")) >= 0 || path.Find(YString(":")) >= 0) return false;
    YStringArray parts;
    path.Split(YString("/"), parts);
    for (const YString& part : parts) {
        // Whole parts are compared: "a..b/c" passes, while "a/../b" is refused even though it
        // would end up inside the folder.
        if (part.CompareNoCase(YString("..")) == 0) return false;
        for (int32_t i = 0; i < part.GetLength(); ++i) {
            if (part.GetAt(i) < 32) return false;
        }
    }
    return true;
}

// Compares part by part as numbers, so "17.10" is newer than "17.9". A missing part counts as 0,
// which makes "17" and "17.0" equal, and equal versions give false.
bool YDelivery::IsNewerVersion(const YString& candidate, const YString& current) {
    YStringArray a;
    YStringArray b;
    candidate.Split(YString("."), a);
    current.Split(YString("."), b);
    const int32_t count = a.GetCount() > b.GetCount() ? a.GetCount() : b.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        int32_t digitsA = 0;
        int32_t digitsB = 0;
        const int64_t x = i < a.GetCount() ? a[i].ToInteger(10, &digitsA) : 0;
        const int64_t y = i < b.GetCount() ? b[i].ToInteger(10, &digitsB) : 0;
        // The numbers decide before any letters do: "17.2" is newer than "17.1b".
        if (x != y) return x > y;
        // A letter after the number marks a later release of it ("17.00b" follows "17.00").
        const YString restA = i < a.GetCount() ? a[i].Mid(digitsA, INT32_MAX) : YString();
        const YString restB = i < b.GetCount() ? b[i].Mid(digitsB, INT32_MAX) : YString();
        const int32_t order = restA.CompareNoCase(restB);
        if (order != 0) return order > 0;
    }
    return false;
}

// --- Server access ---

YString YDelivery::DownloadFile(YString path, YStream& target, bool firstBase, YProgressSink* progress,
                                int64_t rangeStart, int64_t rangeEnd) {
    // With a local source folder set, "/download/packs/a" is read from "packs/a" below it. A
    // failure there is returned as the message, and the server is not tried instead.
    if (!m_localSourceFolder.IsEmpty() && StartsWithDownload(path)) {
        const YString rest = path.Mid(kDownloadPrefixLength, INT32_MAX);
        try {
            // The rest comes from the program's own callers and lists; a ".." in it must still never
            // reach outside the source folder.
            if (!IsConfinedRelativePath(rest)) {
                // Caught by the handler below, so the refusal reaches the caller as returned text.
                throw YException(Format1("File \"{0}\" lies outside the local source folder.", rest),
                                 YErrorCode::General);
            }
            YFileStream source(CombinePaths(m_localSourceFolder, rest), YFileStream::kRead);
            CopyStream(source, target, INT64_MAX);
            return YString();
        } catch (const YException& failure) {
            return failure.GetMessage();
        }
    }

    const YString address = Cat(firstBase ? m_firstServerBase : m_secondServerBase, path);
    WriteLogLine(Cat("\nDownloading file ", address));
    YHTTPStream http;
    try {
        http.Open(address);
        // A negative start asks for the whole file, and a negative end leaves the range open.
        // Start 1000 gives "bytes=1000-" with end -1, and "bytes=1000-1999" with end 1999, which
        // is 1000 bytes because HTTP counts both ends in.
        if (rangeStart >= 0) {
            WriteLogLine(YFormatter("  range {0} to {1}")
                             .AddInteger(rangeStart)
                             .AddInteger(rangeEnd < 0 ? -1 : rangeEnd)
                             .GetResult());
            http.SetRequestHeader(
                YString("Range"),
                rangeEnd < 0
                    ? YFormatter("bytes={0}-").AddInteger(rangeStart).GetResult()
                    : YFormatter("bytes={0}-{1}").AddInteger(rangeStart).AddInteger(rangeEnd).GetResult());
        }
    } catch (const YException& failure) {
        // Opening has a try of its own, so that this failure reads differently from one during the
        // transfer.
        const YString error = Cat("Cannot contact the server. ", failure.GetMessage());
        WriteLogLine(Cat("  ", error));
        return error;
    }
    try {
        if (!http.SendRequest(5)) {
            // On this path nothing has been written to target, as the copying starts only after an
            // accepted request.
            YString status = http.GetStatusLine();
            status.TrimLeft();
            status.TrimRight();
            const YString error = Cat("Cannot download the file. ", status);
            WriteLogLine(Cat("  ", error));
            return error;
        }
        if (progress) {
            ProgressForward forward(*progress);
            http.CopyToWithProgress(target, forward, INT64_MAX);
        } else {
            CopyStream(http, target, INT64_MAX);
        }
        WriteLogLine(YString("  success"));
        return YString();
    } catch (const YException& failure) {
        // The copy may have stopped midway, so target can hold part of the body; callers must look
        // at the returned text before using it.
        WriteLogLine(Cat("  Exception ", failure.GetMessage()));
        return failure.GetMessage();
    }
}

// Returns the offline state, so true means that there is no connection. Every failure counts as
// offline, an empty reply included.
bool YDelivery::TestServerConnection() {
    bool offline = true;
    try {
        // The base may carry a scheme and a port; only the host is looked up.
        YString host = m_secondServerBase;
        const int32_t scheme = host.Find(YString("://"));
        if (scheme >= 0) host = host.Mid(scheme + 3, INT32_MAX);
        const int32_t slash = host.Find(YString("/"));
        if (slash >= 0) host = host.Mid(0, slash);
        const int32_t colon = host.Find(YString(":"));
        if (colon >= 0) host = host.Mid(0, colon);
        YNetAddress address;
        // The lookup uses the second base and the download below the first, so both have a part in
        // the result.
        address.Resolve(host);
        YMemoryStream received;
        const YString error =
            DownloadFile(YString("/download/ConnectionTest.pkgm"), received, true, nullptr, -1, -1);
        offline = !error.IsEmpty() || received.GetSize() == 0;
    } catch (const YException&) {
        offline = true;
    }
    SetOffline(offline);
    return offline;
}
