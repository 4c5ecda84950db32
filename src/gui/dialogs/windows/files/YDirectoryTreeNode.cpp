/*
 * Models folders as a tree of nodes that read the disk only when asked. IsLeaf probes for a first
 * visible entry, while EnsureChildren lists and sorts everything once; both record their state in
 * m_scanFlags until DeleteChildren clears it. A node stores just its name, and full paths are put
 * together from the chain of parents, so renaming a node changes the paths of all below it.
 * Parents own their children, and the sibling pointers are set again after each listing or single
 * removal.
 */
#include "gui/dialogs/windows/files/YDirectoryTreeNode.h"

#include "core/YException.h"
#include "core/text/YPathText.h"
#include "core/text/YStringCompare.h"
#include "gui/drawing/text/YText.h"
#include "system/files/YFile.h"
#include "system/files/YFileFinder.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLItem.h"

#include <algorithm>

YFolderSettings YFolderSettings::Read(const YString& folder) {
    YFolderSettings settings;
    const YString path = CombinePaths(folder, YString(".dirsettings"));
    try {
        // A missing settings file or a volume that is not ready gives the defaults without an
        // error.
        if (!YFile::IsVolumeReady(folder) || !YFile::Exists(path)) return settings;
        YXMLItem item;
        {
            YFileStream stream(path, YFileStream::kRead);
            item.LoadFromStream(stream);
        }
        if (const YXMLAttributeNode* font = item.FindAttribute("font")) {
            const YString name = font->GetValue().ToText();
            // A font that is named but not found falls back to index 0, as does an empty name.
            // Without the attribute the default index stays.
            settings.fontIndex = name.IsEmpty() ? 0 : std::max(YText::FindFont(name), 0);
        }
        if (const YXMLAttributeNode* priority = item.FindAttribute("priority"))
            settings.priority = priority->GetValue().ToBool() ? 1 : 0;
    } catch (const YException&) {
        // What was read before the failure stays; the folder is listed all the same.
    }
    return settings;
}

YDirectoryTreeNode::YDirectoryTreeNode(const YString& rootPath, uint8_t options, int8_t priority)
    : m_name(rootPath), m_priority(priority), m_options(options), m_rootPath(rootPath) {}

// Options come from the parent, so a whole tree reads folder settings or none of it does. An entry
// with a full path keeps it as its name and shows only the last component.
YDirectoryTreeNode::YDirectoryTreeNode(YDirectoryTreeNode* parent, const YString& parentPath, const YFileEntry& entry)
    : m_name(entry.name), m_isFolder(entry.isFolder), m_lastComponent(entry.isFullPath), m_parent(parent),
      m_depth(parent->m_depth + 1), m_options(parent->m_options) {
    m_displayText = m_lastComponent ? ExtractFileName(m_name) : m_name;
    if (entry.isSpecialFolder) m_priority = 1;
    if (!(m_options & kLoadSettings)) return;
    const YFolderSettings settings = YFolderSettings::Read(m_lastComponent ? m_name : CombinePaths(parentPath, m_name));
    m_fontIndex = settings.fontIndex;
    // A special folder keeps sort group 1 whatever its settings say, but still takes their font.
    if (!entry.isSpecialFolder) m_priority = settings.priority;
}

void YDirectoryTreeNode::EnsureChildren() {
    if (m_scanFlags & 1) return;
    // The flag is set before the scan, so a folder that fails to list is not tried again until
    // DeleteChildren.
    m_scanFlags |= 1;
    ScanChildren();
}

void YDirectoryTreeNode::ScanChildren() {
    if (!m_isFolder) return;
    const YString path = GetFullPath();
    try {
        YFileFinder finder(path, true, false, nullptr);
        YFileEntry entry;
        while (finder.FindNext(entry)) {
            if (!entry.isFullPath && YFile::IsHiddenEntry(path, entry.name)) continue;
            m_children.push_back(std::unique_ptr<YDirectoryTreeNode>(new YDirectoryTreeNode(this, path, entry)));
        }
    } catch (const YException&) {
        // An unreadable folder keeps what was listed so far, unsorted.
        Relink();
        return;
    }
    // Sort group 0 comes before 1, then entries that are not folders before folders, then names by
    // CompareNatural. Equal entries keep the order in which they were found.
    std::stable_sort(m_children.begin(), m_children.end(), [](const auto& a, const auto& b) {
        if (a->m_priority != b->m_priority) return a->m_priority < b->m_priority;
        if (a->m_isFolder != b->m_isFolder) return !a->m_isFolder;
        return CompareNatural(a->m_name, b->m_name) < 0;
    });
    Relink();
}

void YDirectoryTreeNode::Relink() {
    for (size_t i = 0; i < m_children.size(); ++i) {
        m_children[i]->m_previous = i > 0 ? m_children[i - 1].get() : nullptr;
        m_children[i]->m_next = i + 1 < m_children.size() ? m_children[i + 1].get() : nullptr;
    }
}

// Bit 1 of m_scanFlags means listed, 2 probed, 4 probed and found empty. The probe sets 6 and
// takes 4 away at the first visible entry: an empty folder ends with 6, one with an entry with 2.
bool YDirectoryTreeNode::IsLeaf() {
    if (m_scanFlags & 1) return m_children.empty();
    if ((m_scanFlags & 2) || !m_isFolder) return (m_scanFlags & 6) == 6;
    m_scanFlags |= 6;
    const YString path = GetFullPath();
    try {
        YFileFinder finder(path, true, false, nullptr);
        YFileEntry entry;
        while (finder.FindNext(entry))
            if (entry.isFullPath || !YFile::IsHiddenEntry(path, entry.name)) {
                m_scanFlags &= static_cast<uint8_t>(~4);
                break;
            }
    } catch (const YException&) {
        // A folder that cannot be read counts as having children.
        m_scanFlags &= static_cast<uint8_t>(~4);
        return false;
    }
    return (m_scanFlags & 4) != 0;
}

YString YDirectoryTreeNode::GetRelativePath() const {
    if (!m_parent) return YString();
    YString text = m_name;
    // The loop stops short of the root, whose name is the root path that GetFullPath puts in
    // front. With root "/data" and nodes "a" and "b" this gives "a/b", and the full path is
    // "/data/a/b".
    for (const YDirectoryTreeNode* a = m_parent; a && a->m_parent; a = a->m_parent) text = CombinePaths(a->m_name, text);
    return text;
}

YString YDirectoryTreeNode::GetFullPath() const {
    if (!m_parent) return m_rootPath;
    const YDirectoryTreeNode* root = this;
    while (root->m_parent) root = root->m_parent;
    const YString relative = GetRelativePath();
    if (root->m_rootPath.IsEmpty()) return relative;
    return CombinePaths(root->m_rootPath, relative);
}

int32_t YDirectoryTreeNode::FindChild(const YString& name) const {
    for (size_t i = 0; i < m_children.size(); ++i)
        if (CompareNatural(m_children[i]->m_name, name) == 0) return static_cast<int32_t>(i);
    return -1;
}

void YDirectoryTreeNode::DeleteChildren() {
    m_children.clear();
    m_children.shrink_to_fit();
    // Clears listed and probed, so both are read from disk again. Bit 4 may stay, as it counts
    // only together with bit 2.
    m_scanFlags &= static_cast<uint8_t>(~3);
}

void YDirectoryTreeNode::RemoveChildAt(int32_t index) {
    if (index < 0 || index >= GetChildCount()) throw YException(YString("Index out of range."));
    m_children.erase(m_children.begin() + index);
    Relink();
}

// Lists each folder on the way and returns the deepest node reached, never null. Empty pieces are
// skipped, so "a//b/" leads to the same node as "a/b".
YDirectoryTreeNode* YDirectoryTreeNode::Walk(const YString& path) {
    YDirectoryTreeNode* node = this;
    int32_t start = 0;
    while (start < path.GetLength()) {
        int32_t end = start;
        while (end < path.GetLength() && path.GetAt(end) != u'/') ++end;
        if (end > start) {
            node->EnsureChildren();
            const int32_t index = node->FindChild(path.Mid(start, end - start));
            if (index < 0) return node;
            node = node->GetChild(index);
        }
        start = end + 1;
    }
    return node;
}
