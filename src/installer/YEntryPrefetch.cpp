#include "installer/YEntryPrefetch.h"

#include "core/YException.h"
#include "installer/InstallerText.h"
#include "installer/YEntryPrefetchTask.h"
#include "installer/YXMLTreeWalk.h"
#include "resources/YLargeResourceLibrary.h"
#include "xml/YXMLItem.h"

#include <algorithm>

namespace {

constexpr int32_t kPrefetchPriority = 2;
// A read of this size lets a cancelled task stop soon.
constexpr int64_t kPiece = int64_t{1} << 20;

// The size of a file item that the writer may install, or -1. Only looks: attribute caches stay.
int64_t WrittenSize(const YXMLItem& item) {
    if (!EqualsNoCase(item.GetName(), "file")) return -1;
    const YXMLAttributeNode* op = item.FindAttribute("op");
    const YXMLAttributeNode* size = item.FindAttribute("filesize");
    if (!op || !size) return -1;
    const YString opText = op->GetValueText();
    if (!EqualsNoCase(opText, "create") && !EqualsNoCase(opText, "update")) return -1;
    return size->GetValueInteger();
}

} // namespace

YEntryPrefetchTask::YEntryPrefetchTask(YXMLItem& node, std::unique_ptr<YLargeResourceEntry> entry, int64_t size)
    : m_node(node), m_entry(std::move(entry)), m_size(size) {}

YEntryPrefetchTask::~YEntryPrefetchTask() = default;

void YEntryPrefetchTask::Run(YThreadPool&, YWorkerThread&) {
    try {
        YStream& source = m_entry->GetStream();
        m_bytes.resize(static_cast<std::size_t>(m_size));
        int64_t done = 0;
        while (done < m_size && !m_cancelled.load(std::memory_order_acquire)) {
            const int64_t read = source.Read(m_bytes.data() + done, std::min(kPiece, m_size - done));
            if (read <= 0) break;
            done += read;
        }
        m_bytes.resize(static_cast<std::size_t>(done));
    } catch (...) {
        m_failure = std::current_exception();
    }
    // The stream's state is the entry's; the mapping it reads must not be touched after this.
    m_entry.reset();
}

const std::vector<uint8_t>& YEntryPrefetchTask::GetBytes() const {
    if (m_failure) std::rethrow_exception(m_failure);
    return m_bytes;
}

YEntryPrefetch::YEntryPrefetch(YLargeResourceLibrary& library, YXMLItem& root) : m_library(library), m_root(root) {
    m_pool.Create(false, -1);
}

YEntryPrefetch::~YEntryPrefetch() {
    for (auto& task : m_window) Drop(std::move(task));
}

void YEntryPrefetch::Drop(std::unique_ptr<YEntryPrefetchTask> task) noexcept {
    if (!task) return;
    task->SetSkip(true);
    task->Cancel();
    task->WaitUntilIdle(false);
}

std::unique_ptr<YEntryPrefetchTask> YEntryPrefetch::Take(YXMLItem& node) {
    auto found = std::find_if(m_window.begin(), m_window.end(),
                              [&](const std::unique_ptr<YEntryPrefetchTask>& task) { return &task->GetNode() == &node; });
    std::unique_ptr<YEntryPrefetchTask> taken;
    if (found == m_window.end()) {
        // The guess went wrong (a second pass over the files, or folders taken in another order):
        // start again after this file.
        while (!m_window.empty()) {
            Drop(std::move(m_window.front()));
            m_window.pop_front();
        }
        m_windowBytes = 0;
        FillAfter(&node);
        return nullptr;
    }
    // Files before it in the window were passed by: the writer skipped them.
    while (m_window.begin() != found) {
        m_windowBytes -= m_window.front()->GetSize();
        Drop(std::move(m_window.front()));
        m_window.pop_front();
    }
    taken = std::move(m_window.front());
    m_window.pop_front();
    m_windowBytes -= taken->GetSize();
    FillAfter(m_window.empty() ? &node : &m_window.back()->GetNode());
    taken->WaitUntilIdle(false);
    return taken;
}

void YEntryPrefetch::FillAfter(YXMLItem* after) {
    for (YXMLItem* item = NextInTree(after, &m_root); item && static_cast<int32_t>(m_window.size()) < kWindowFiles;
         item = NextInTree(item, &m_root)) {
        const int64_t size = WrittenSize(*item);
        if (size < 0 || size > kLargestFile) continue;
        if (m_windowBytes + size > kWindowBytes && !m_window.empty()) break;
        std::unique_ptr<YLargeResourceEntry> entry;
        try {
            entry = m_library.OpenEntry(*item);
        } catch (const YException&) {
            // The writer meets the same failure in its own time, with its own log lines.
            continue;
        }
        // In the window before it is queued, so that no way out can delete a queued task.
        m_window.push_back(std::make_unique<YEntryPrefetchTask>(*item, std::move(entry), size));
        m_windowBytes += size;
        m_pool.AddTask(m_window.back().get(), kPrefetchPriority);
    }
}
