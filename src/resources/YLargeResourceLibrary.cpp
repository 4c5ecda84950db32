#include "resources/YLargeResourceLibrary.h"

#include "core/YException.h"
#include "core/YLockGuard.h"
#include "core/codecs/HostPath.h"
#include "core/format/YFormatter.h"
#include "core/streams/YZLIBBlocks.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "system/streams/YFileStream.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/streams/YMD5Stream.h"
#include "system/threads/YSemaphore.h"
#include "system/module/YSystem.h"
#include "system/threads/YThreadPool.h"
#include "system/files/YFile.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLIterator.h"
#include "kernels/signal/ScramblerKernel.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr int64_t kPiece = 65536;
constexpr int32_t kPackPriority = 2;
// Large pieces of work go ahead of the small files queued before them: whatever starts last
// decides how long the pool runs on after the walk, and a megabyte at the highest level takes a
// worker a tenth of a second while the others have nothing left to do. The appending order is
// the window's, so the bytes stay the same.
constexpr int32_t kLargePackPriority = kPackPriority + 1;
constexpr int64_t kLargePackSize = int64_t{256} << 10;

[[noreturn]] void ThrowCorrupt() { YLargeResourceLibrary::ThrowCorrupt(); }

[[noreturn]] void ThrowDefinitionSize(uint64_t size) {
    throw YException(YFormatter("Invalid large resource library format (incorrect definition size {0}).")
                         .AddUnsigned(size),
                     YErrorCode::General);
}

// Copies the source through the target in 64 KiB pieces until a short read; the number copied.
int64_t CopyPieces(YStream& source, YStream& target) {
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
    int64_t total = 0;
    for (;;) {
        const int64_t read = source.Read(piece.get(), kPiece);
        if (read > 0) {
            target.Write(piece.get(), read);
            total += read;
        }
        if (read < kPiece) return total;
    }
}

// Stores the source's bytes in the target as the flags say (raw, zlib or bzip2, at quality 100);
// the number of bytes before compression.
int64_t PackBytes(YStream& source, YStream& target, bool compress, int32_t flags) {
    if (!compress) return CopyPieces(source, target);
    if (flags & YLargeResourceLibrary::kBZip2) {
        YBZIP2Stream compressor;
        compressor.Init(&target, true, 100);
        const int64_t total = CopyPieces(source, compressor);
        compressor.Finish();
        compressor.End();
        return total;
    }
    YZLIBStream compressor;
    compressor.SetScrambled((flags & YLargeResourceLibrary::kScramble) != 0);
    compressor.Init(&target, true, 100);
    const int64_t total = CopyPieces(source, compressor);
    compressor.FinishDeflate();
    compressor.End();
    return total;
}

// Inflates a stored definition block, refusing to grow it beyond the bound.
void UnpackDefinition(YMemoryStream& stored, YMemoryStream& out, int32_t flags) {
    YBZIP2Stream bzip2;
    YZLIBStream zlib;
    YStream* decompressor = nullptr;
    if (flags & YLargeResourceLibrary::kBZip2) {
        bzip2.Init(&stored, false, 100);
        decompressor = &bzip2;
    } else {
        zlib.SetScrambled((flags & YLargeResourceLibrary::kScramble) != 0);
        zlib.Init(&stored, false, 100);
        decompressor = &zlib;
    }
    std::unique_ptr<uint8_t[]> piece(new uint8_t[kPiece]);
    for (;;) {
        const int64_t read = decompressor->Read(piece.get(), kPiece);
        if (read <= 0) break;
        if (out.GetSize() + read > YLargeResourceLibrary::kMaxInflatedDefinition) ThrowCorrupt();
        out.Write(piece.get(), read);
        if (read < kPiece) break;
    }
    out.Seek(0, YStream::kFromStart);
}

void Digest(const uint8_t* bytes, int64_t size, uint8_t digest[16]) {
    YMD5Stream md5;
    for (int64_t done = 0; done < size; done += kPiece)
        md5.Write(bytes + done, std::min(kPiece, size - done));
    md5.Finish();
    YMemoryStream out;
    md5.WriteDigest(out);
    std::memcpy(digest, out.GetData(), 16);
}

void SetPosition(YXMLItem& item, int64_t start, int64_t size) {
    YVariant value;
    value.SetInt64(start);
    item.SetAttribute("filestart", value);
    value.SetInt64(size);
    item.SetAttribute("filesize", value);
}

// A piece of a large file packed by a task of its own: the piece's bytes and the bytes before
// it that prime the compressor.
struct YPackBlock {
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> dictionary;
    bool first = false;
    bool last = false;
};

// Compresses one source, or one block of a large source, on a worker of the pool into its own
// memory; the writer appends the results in the order of the definition, so parallel packing
// gives the bytes of serial packing for every file that fits one block.
class YPackTask final : public YTask {
public:
    YPackTask(YXMLItem& item, std::unique_ptr<YStream> source, int32_t flags, YSemaphore& done,
              std::atomic<int64_t>& buffered)
        : m_item(item), m_source(std::move(source)), m_flags(flags), m_done(done), m_buffered(buffered) {}
    YPackTask(YXMLItem& item, YPackBlock block, int32_t flags, YSemaphore& done, std::atomic<int64_t>& buffered)
        : m_item(item), m_block(std::move(block)), m_isBlock(true), m_flags(flags), m_done(done),
          m_buffered(buffered) {}

    void Run(YThreadPool&, YWorkerThread&) override {
        try {
            if (m_isBlock)
                PackBlock();
            else
                m_size = PackBytes(*m_source, m_packed, true, m_flags);
        } catch (const YException& exception) {
            m_error = exception.GetMessage();
            m_errorCode = exception.GetCode();
            m_failed = true;
        } catch (...) {
            m_error = "Could not pack a file of the resource library.";
            m_failed = true;
        }
        m_source.reset();
        m_buffered.fetch_add(GetPackedSize(), std::memory_order_acq_rel);
        m_finished.store(true, std::memory_order_release);
        m_done.Release();
    }

    const uint8_t* GetPackedData() { return m_isBlock ? m_blockPacked.data() : m_packed.GetData(); }
    int64_t GetPackedSize() {
        return m_isBlock ? static_cast<int64_t>(m_blockPacked.size()) : m_packed.GetSize();
    }
    uint8_t* GetPackedBytesToScramble() { return m_blockPacked.data(); }

    YXMLItem& m_item;
    std::unique_ptr<YStream> m_source;
    YPackBlock m_block;
    bool m_isBlock = false;
    uint32_t m_adler = 0; // of a block's bytes
    int32_t m_flags;
    YMemoryStream m_packed;
    std::vector<uint8_t> m_blockPacked;
    YSemaphore& m_done;
    std::atomic<int64_t>& m_buffered;
    std::atomic<bool> m_finished{false};
    int64_t m_size = 0;
    bool m_failed = false;
    YString m_error;
    int32_t m_errorCode = static_cast<int32_t>(YErrorCode::General); // the failure's own, carried over

private:
    void PackBlock() {
        if (m_block.first) {
            uint8_t header[2];
            zlibblocks::Header(100, header);
            m_blockPacked.assign(header, header + 2);
        }
        zlibblocks::DeflateBlock(m_block.dictionary.data(), static_cast<int64_t>(m_block.dictionary.size()),
                                 m_block.bytes.data(), static_cast<int64_t>(m_block.bytes.size()), m_block.last, 100,
                                 m_blockPacked);
        m_adler = zlibblocks::Adler32(m_block.bytes.data(), static_cast<int64_t>(m_block.bytes.size()));
        m_size = static_cast<int64_t>(m_block.bytes.size());
        m_block.bytes = std::vector<uint8_t>();
        m_block.dictionary = std::vector<uint8_t>();
    }
};

// The packing tasks in the order of the definition. At most kTaskWindow of them work at once;
// finished ones wait for the older ones to be appended, holding at most kBufferedBytes of
// compressed data between them, so a large file at the head does not leave the workers idle.
// Whatever way Write leaves, no task is deleted while a worker may still run it.
class YPackWindow {
public:
    YPackWindow(YStream& target, int64_t start) : m_target(target), m_start(start), m_position(start) {}
    ~YPackWindow() {
        for (auto& task : m_tasks) task->WaitUntilIdle(false);
    }

    // Every task releases it once when its work is done.
    YSemaphore& GetDoneSignal() { return m_done; }
    std::atomic<int64_t>& GetBufferedBytes() { return m_buffered; }

    void Add(std::unique_ptr<YPackTask> task, YThreadPool& pool, int64_t size) {
        pool.AddTask(task.get(), size > kLargePackSize ? kLargePackPriority : kPackPriority);
        m_tasks.push_back(std::move(task));
        ++m_working;
        AppendFinished();
        if (m_working < YLargeResourceLibrary::kTaskWindow &&
            m_buffered.load(std::memory_order_acquire) <= kBufferedBytes)
            return;
        // A full window is drained to half before the walk goes on, so that the writer wakes once
        // per batch rather than once per file.
        while (m_working > YLargeResourceLibrary::kTaskWindow / 2 ||
               (m_buffered.load(std::memory_order_acquire) > kBufferedBytes && !m_tasks.empty())) {
            if (m_working > 0) WaitForOne();
            AppendFinished();
        }
    }
    void FinishAll() {
        AppendFinished();
        while (!m_tasks.empty()) {
            if (m_working > 0) WaitForOne();
            AppendFinished();
        }
        WriteGathered();
    }

private:
    static constexpr int64_t kBufferedBytes = int64_t{64} << 20;
    // Small packed files are gathered into writes of this size: one write and one query of the
    // position per file would cost the thread that feeds the workers more than the rest of its
    // work for the file.
    static constexpr int64_t kGatherSize = int64_t{256} << 10;

    // Sleeps until a task reports its end; spinning and yielding on a busy machine would cost the
    // writer more than the compression.
    void WaitForOne() {
        m_done.Wait(true);
        --m_working;
    }

    // Appends every finished task at the head, in order.
    void AppendFinished() {
        while (m_done.Wait(false)) --m_working;
        while (!m_tasks.empty() && m_tasks.front()->m_finished.load(std::memory_order_acquire)) {
            std::unique_ptr<YPackTask> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            task->WaitUntilIdle(false);
            // A failed task fails the whole library: its item would have no bytes to read.
            if (task->m_failed) throw YException(task->m_error, task->m_errorCode);
            const int64_t position = m_position;
            const int64_t size = task->GetPackedSize();
            if (task->m_isBlock) StartOrContinueBlocks(*task, position);
            Append(task->GetPackedData(), size);
            m_buffered.fetch_sub(size, std::memory_order_acq_rel);
            if (!task->m_isBlock)
                SetPosition(task->m_item, position - m_start, task->m_size);
            else if (task->m_block.last)
                FinishBlocks(*task);
        }
    }

    // The blocks of one file arrive in order: the first opens the file's stream, each one adds
    // its bytes to the file's checksum and continues the scrambler's key where the one before
    // left it.
    void StartOrContinueBlocks(YPackTask& task, int64_t position) {
        if (task.m_block.first) {
            m_fileStart = position;
            m_fileSize = 0;
            m_adler = task.m_adler;
            m_key = YZLIBStream::kInitialScrambleKey;
        } else {
            m_adler = zlibblocks::CombineAdler32(m_adler, task.m_adler, task.m_size);
        }
        m_fileSize += task.m_size;
        if (task.m_flags & YLargeResourceLibrary::kScramble)
            ScrambleBytes(task.GetPackedBytesToScramble(), static_cast<int32_t>(task.GetPackedSize()), &m_key);
    }

    // Ends the file's zlib stream with the checksum of all its blocks.
    void FinishBlocks(YPackTask& task) {
        uint8_t trailer[4];
        zlibblocks::Trailer(m_adler, trailer);
        if (task.m_flags & YLargeResourceLibrary::kScramble) ScrambleBytes(trailer, 4, &m_key);
        Append(trailer, 4);
        SetPosition(task.m_item, m_fileStart - m_start, m_fileSize);
    }

    // Appends bytes behind the last ones, through the gathering buffer unless they fill it alone.
    void Append(const uint8_t* bytes, int64_t size) {
        m_position += size;
        if (static_cast<int64_t>(m_gathered.size()) + size > kGatherSize) WriteGathered();
        if (size < kGatherSize) {
            m_gathered.insert(m_gathered.end(), bytes, bytes + size);
            return;
        }
        for (int64_t done = 0; done < size; done += kPiece)
            m_target.Write(bytes + done, std::min(kPiece, size - done));
    }
    void WriteGathered() {
        if (m_gathered.empty()) return;
        m_target.Write(m_gathered.data(), static_cast<int64_t>(m_gathered.size()));
        m_gathered.clear();
    }

    YStream& m_target;
    int64_t m_start;
    int64_t m_position; // where the next appended byte goes, gathered bytes counted
    std::vector<uint8_t> m_gathered;
    YSemaphore m_done;
    std::atomic<int64_t> m_buffered{0};
    int32_t m_working = 0; // tasks queued or running, as far as their ends have been counted
    // The file whose blocks are being appended.
    int64_t m_fileStart = 0;
    int64_t m_fileSize = 0;
    uint32_t m_adler = 0;
    uint8_t m_key = 0;
    std::deque<std::unique_ptr<YPackTask>> m_tasks;
};

// The source's size, -1 for a source that cannot tell it (and is packed whole).
int64_t SourceSize(YStream& source) {
    try {
        return source.GetSize();
    } catch (const YException&) {
        return -1;
    }
}

// Reads up to one block of the source; empty at its end.
std::vector<uint8_t> ReadBlock(YStream& source) {
    std::vector<uint8_t> bytes(static_cast<size_t>(YLargeResourceLibrary::kPackBlockSize));
    bytes.resize(static_cast<size_t>(ReadFully(source, bytes.data(), YLargeResourceLibrary::kPackBlockSize)));
    return bytes;
}

// Queues a large file as blocks compressed side by side, each primed with the last 32 KiB of the
// block before it, so that a large file at the end of the walk does not leave one worker
// compressing while the others wait.
void AddBlockTasks(YXMLItem& item, YStream& source, int32_t flags, YPackWindow& window, YThreadPool& pool) {
    YPackBlock block;
    block.first = true;
    block.bytes = ReadBlock(source);
    for (;;) {
        std::vector<uint8_t> next;
        if (static_cast<int64_t>(block.bytes.size()) == YLargeResourceLibrary::kPackBlockSize) next = ReadBlock(source);
        block.last = next.empty();
        const int64_t kept = std::min<int64_t>(zlibblocks::kDictionarySize, static_cast<int64_t>(block.bytes.size()));
        std::vector<uint8_t> dictionary(block.bytes.end() - kept, block.bytes.end());
        const bool last = block.last;
        const auto size = static_cast<int64_t>(block.bytes.size());
        window.Add(std::make_unique<YPackTask>(item, std::move(block), flags, window.GetDoneSignal(),
                                               window.GetBufferedBytes()),
                   pool, size);
        if (last) return;
        block = YPackBlock();
        block.bytes = std::move(next);
        block.dictionary = std::move(dictionary);
    }
}

// Compresses one block of a saved definition on a worker, primed with the bytes before it.
class YDeflateBlockTask final : public YTask {
public:
    YDeflateBlockTask(const uint8_t* begin, const uint8_t* block, int64_t size, bool last, YSemaphore& done)
        : m_begin(begin), m_block(block), m_size(size), m_last(last), m_done(done) {}

    void Run(YThreadPool&, YWorkerThread&) override {
        try {
            const int64_t dictionary = std::min<int64_t>(zlibblocks::kDictionarySize, m_block - m_begin);
            zlibblocks::DeflateBlock(m_block - dictionary, dictionary, m_block, m_size, m_last, 100, m_packed);
        } catch (...) {
            m_failed = true;
        }
        m_done.Release();
    }

    const std::vector<uint8_t>& GetPacked() const { return m_packed; }
    bool HasFailed() const { return m_failed; }

private:
    const uint8_t* m_begin;
    const uint8_t* m_block;
    int64_t m_size;
    bool m_last;
    YSemaphore& m_done;
    std::vector<uint8_t> m_packed;
    bool m_failed = false;
};

// Blocks of a definition are smaller than those of a file: the definition is packed after
// every file, so the workers have nothing else to do.
constexpr int64_t kDefinitionBlockSize = int64_t{256} << 10;

// The saved definition's bytes compressed in blocks on the pool: one zlib stream with the
// contents SaveToStream compresses.
void DeflateInBlocks(YMemoryStream& raw, YMemoryStream& saved, YThreadPool& pool) {
    const uint8_t* bytes = raw.GetData();
    const int64_t size = raw.GetSize();
    YSemaphore done;
    std::vector<std::unique_ptr<YDeflateBlockTask>> tasks;
    // No task outlives this call, however it is left.
    struct WaitForTasks {
        std::vector<std::unique_ptr<YDeflateBlockTask>>& tasks;
        ~WaitForTasks() {
            for (auto& task : tasks) task->WaitUntilIdle(false);
        }
    } waitForTasks{tasks};
    for (int64_t start = 0; start < size; start += kDefinitionBlockSize) {
        const int64_t length = std::min(kDefinitionBlockSize, size - start);
        const bool last = start + length == size;
        tasks.push_back(std::make_unique<YDeflateBlockTask>(bytes, bytes + start, length, last, done));
        pool.AddTask(tasks.back().get(), kPackPriority);
    }
    const uint32_t adler = zlibblocks::Adler32(bytes, size);
    for (size_t i = 0; i < tasks.size(); ++i) done.Wait(true);
    uint8_t header[2];
    zlibblocks::Header(100, header);
    saved.Write(header, 2);
    for (auto& task : tasks) {
        task->WaitUntilIdle(false);
        if (task->HasFailed()) throw YException("Data could not be compressed.", YErrorCode::ReadWrite);
        saved.Write(task->GetPacked().data(), static_cast<int64_t>(task->GetPacked().size()));
    }
    uint8_t trailer[4];
    zlibblocks::Trailer(adler, trailer);
    saved.Write(trailer, 4);
}

// Saves the definition compressed, as SaveToStream does. With a pool, a definition larger than
// one block is compressed in blocks side by side.
void SaveDefinition(const YXMLItem& definition, YMemoryStream& saved, YThreadPool* pool) {
    if (pool && !IsYBXDisabled()) {
        YMemoryStream raw;
        definition.SaveToStream(raw, false);
        if (raw.GetSize() > kDefinitionBlockSize) {
            DeflateInBlocks(raw, saved, *pool);
            return;
        }
    }
    definition.SaveToStream(saved, true);
}

void WriteInteger(YStream& target, uint64_t value, int32_t bytes) {
    uint8_t out[8];
    for (int32_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
    target.Write(out, bytes);
}

uint64_t ReadInteger(const uint8_t* bytes, int32_t count) {
    uint64_t value = 0;
    for (int32_t i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// A plain file that the walk has only looked at: its size is the one the walk saw, and the file
// is opened at the first read, on the worker that packs it. Opening, checking and closing a file
// cost the walking thread more system calls than the look, and the walk feeds every worker, so
// a tree of small files would otherwise keep the workers waiting for it.
class YDeferredFileStream final : public YStream {
public:
    YDeferredFileStream(const YString& path, int64_t size) : m_path(path), m_size(size) {}

    int64_t Read(void* buffer, int64_t count) override { return GetFile().Read(buffer, count); }
    int64_t GetSize() override { return m_file ? m_file->GetSize() : m_size; }

private:
    YFileStream& GetFile() {
        if (!m_file) m_file = std::make_unique<YFileStream>(m_path, YFileStream::kRead);
        return *m_file;
    }

    YString m_path;
    int64_t m_size;
    std::unique_ptr<YFileStream> m_file;
};

} // namespace

void YLargeResourceEntry::Close() {
    m_window.Close();
    m_stored = nullptr;
    try {
        if (m_zlib) m_zlib->End();
    } catch (const YException&) {
    }
    try {
        if (m_bzip2) m_bzip2->End();
    } catch (const YException&) {
    }
    m_memory.Clear();
}

std::unique_ptr<YStream> YPackFileOpener::OpenSource(const YString& baseFolder, YXMLItem& item) {
    if (!item.GetParent() || item.GetName().CompareNoCase("file") != 0) return nullptr;
    const YString path = item.HasAttribute("srcpath") ? item.GetCachedAttribute().ToText()
                                                      : item.GetRequiredAttribute("path").ToText();
    const YString full = CombinePaths(baseFolder, path);
    // Links, folders and missing files are opened at once, so that they fail here as before.
    const platform::EntryStatus status = platform::GetEntryStatus(ToHostPath(full));
    if (status.kind == platform::EntryKind::File)
        return std::make_unique<YDeferredFileStream>(full, status.size);
    return std::make_unique<YFileStream>(full, YFileStream::kRead);
}

void YLargeResourceLibrary::OpenFile(const YString& path) {
    m_file.Open(path);
    ReadDefinition(m_file);
}

void YLargeResourceLibrary::ReadDefinition(YStream& stream) {
    m_stream = &stream;
    const int64_t fileSize = stream.GetSize();
    if (fileSize < kTrailerSize) ThrowStreamReadError();
    stream.Seek(-kTrailerSize, YStream::kFromEnd);
    uint8_t trailer[kTrailerSize];
    if (ReadFully(stream, trailer, kTrailerSize) != kTrailerSize) ThrowStreamReadError();
    const uint64_t storedSize = ReadInteger(trailer + 16, 8);
    m_flags = static_cast<int32_t>(ReadInteger(trailer + 24, 4));
    if (storedSize > static_cast<uint64_t>(kMaxDefinitionSize)) ThrowDefinitionSize(storedSize);
    if (static_cast<int64_t>(storedSize) > fileSize - kTrailerSize) ThrowCorrupt();
    m_packedEnd = fileSize - kTrailerSize - static_cast<int64_t>(storedSize);

    YBuffer storedBytes;
    storedBytes.Resize(static_cast<int64_t>(storedSize));
    stream.Seek(m_packedEnd, YStream::kFromStart);
    if (ReadFully(stream, storedBytes.GetData(), storedBytes.GetSize()) != storedBytes.GetSize())
        ThrowCorrupt();
    YMemoryStream stored;
    stored.AttachBuffer(storedBytes.GetData(), storedBytes.GetSize());
    YMemoryStream inflated;
    YMemoryStream* definition = &stored;
    if (m_flags & kCompressDefinition) {
        UnpackDefinition(stored, inflated, m_flags);
        definition = &inflated;
    }
    uint8_t digest[16];
    Digest(definition->GetData(), definition->GetSize(), digest);
    if (std::memcmp(digest, trailer, 16) != 0) ThrowCorrupt();
    definition->Seek(0, YStream::kFromStart);
    m_definition.Clear();
    m_definition.LoadFromStream(*definition);
}

void YLargeResourceLibrary::ThrowCorrupt() {
    throw YException("Resource library file is corrupt.", YErrorCode::General);
}

std::unique_ptr<YLargeResourceEntry> YLargeResourceLibrary::OpenEntry(YXMLItem& fileItem) {
    const int64_t start = fileItem.GetRequiredAttribute("filestart").ToInt64();
    const int64_t size = fileItem.GetRequiredAttribute("filesize").ToInt64();
    const bool compressed = (m_flags & kCompressFiles) != 0;
    // Raw bytes must lie among the packed files; compressed ones must at least start there, and
    // their decompressor cannot read past the end of the file.
    if (start < 0 || size < 0 || start > m_packedEnd || (!compressed && size > m_packedEnd - start))
        ThrowCorrupt();
    const uint8_t* bytes = nullptr;
    if (m_stream == &m_file)
        bytes = m_file.GetData();
    else if (auto* memory = dynamic_cast<YMemoryStream*>(m_stream))
        bytes = memory->GetData();
    if (!bytes) ThrowCorrupt();

    auto entry = std::make_unique<YLargeResourceEntry>();
    entry->m_memory.AttachBuffer(bytes + start, m_stream->GetSize() - start);
    if (!compressed) {
        entry->m_window.Open(entry->m_memory, size, true);
        entry->m_stored = bytes + start;
    } else if (m_flags & kBZip2) {
        entry->m_bzip2 = std::make_unique<YBZIP2Stream>();
        entry->m_bzip2->Init(&entry->m_memory, false, 100);
        entry->m_window.Open(*entry->m_bzip2, size, false);
    } else {
        entry->m_zlib = std::make_unique<YZLIBStream>();
        entry->m_zlib->SetScrambled((m_flags & kScramble) != 0);
        entry->m_zlib->Init(&entry->m_memory, false, 100);
        entry->m_window.Open(*entry->m_zlib, size, false);
    }
    return entry;
}

YString YLargeResourceLibrary::ExtractFile(YXMLItem& fileItem, const YString& folder) {
    YString target;
    if (!ResolveInsideFolder(folder, fileItem.GetRequiredAttribute("path").ToText(), target)) ThrowCorrupt();
    std::unique_ptr<YLargeResourceEntry> entry = OpenEntry(fileItem);
    YFile::CreatePath(ExtractFilePath(target));
    YFileStream output(target, YFileStream::kWrite | YFileStream::kCreate);
    CopyPieces(entry->GetStream(), output);
    output.Close();
    return target;
}

void YLargeResourceLibrary::Write(const YString& baseFolder, YXMLItem& definition, YStream& target,
                                  YPackFileOpener& opener, int32_t flags) {
    const int64_t start = target.GetPosition();
    const bool parallel = (flags & kCompressFiles) && !(flags & kSerial);
    YThreadPool& pool = GetSystem().GetGeneralPool();
    if (parallel && pool.GetWorkerCount() == 0) pool.Create(false, -1);
    YPackWindow window(target, start);
    YXMLTreeIterator walk;
    walk.Start(definition);
    while (walk.Next()) {
        YXMLItem& item = *walk.GetCurrent();
        std::unique_ptr<YStream> source = opener.OpenSource(baseFolder, item);
        if (!source) continue;
        const int64_t sourceSize = parallel ? SourceSize(*source) : -1;
        if (parallel && !(flags & kBZip2) && sourceSize > kPackBlockSize) {
            AddBlockTasks(item, *source, flags, window, pool);
            continue;
        }
        if (parallel) {
            window.Add(std::make_unique<YPackTask>(item, std::move(source), flags, window.GetDoneSignal(),
                                                   window.GetBufferedBytes()),
                       pool, sourceSize);
            continue;
        }
        const int64_t position = target.GetPosition();
        const int64_t size = PackBytes(*source, target, (flags & kCompressFiles) != 0, flags);
        SetPosition(item, position - start, size);
    }
    window.FinishAll();
    WriteDefinition(definition, target, flags, parallel ? &pool : nullptr);
}

void YLargeResourceLibrary::WriteDefinition(const YXMLItem& definition, YStream& target, int32_t flags) {
    WriteDefinition(definition, target, flags, nullptr);
}

void YLargeResourceLibrary::WriteDefinition(const YXMLItem& definition, YStream& target, int32_t flags,
                                            YThreadPool* pool) {
    YMemoryStream saved;
    SaveDefinition(definition, saved, pool);
    saved.Seek(0, YStream::kFromStart);
    YMemoryStream packed;
    YMemoryStream* stored = &saved;
    if (flags & kCompressDefinition) {
        PackBytes(saved, packed, true, flags);
        stored = &packed;
    }
    // A library whose definition its reader would refuse is not written at all.
    if (stored->GetSize() > kMaxDefinitionSize) ThrowDefinitionSize(static_cast<uint64_t>(stored->GetSize()));
    if (saved.GetSize() > kMaxInflatedDefinition) ThrowCorrupt();
    target.Write(stored->GetData(), stored->GetSize());
    uint8_t digest[16];
    Digest(saved.GetData(), saved.GetSize(), digest);
    target.Write(digest, 16);
    WriteInteger(target, static_cast<uint64_t>(stored->GetSize()), 8);
    WriteInteger(target, static_cast<uint32_t>(flags), 4);
}

void YLargeResourceLibrary::AddPathItem(const YString& path, YXMLItem& parent) {
    YXMLItem& item = parent.AppendSubItem(YFile::DirectoryExists(path) ? YString("dir") : YString("file"));
    YVariant value;
    value.SetText(path);
    item.SetAttribute("path", value);
}

void YLargeResourceLibrary::AddPathItems(const YStringArray& paths, YXMLItem& parent) {
    for (const YString& path : paths) AddPathItem(path, parent);
}

bool YLargeResourceLibrary::ResolveInsideFolder(const YString& folder, const YString& path, YString& out) {
    YString relative(path);
    relative.ReplaceCharacter(u'\\', u'/');
    if (relative.IsEmpty() || relative.GetAt(0) == u'/' || relative.Find(":") >= 0) return false;
    YStringArray pieces;
    relative.SplitKeepEmpty(u'/', pieces, "");
    for (const YString& piece : pieces)
        if (piece.CompareNoCase("..") == 0) return false;
    out = CombinePaths(folder, relative);
    return true;
}
