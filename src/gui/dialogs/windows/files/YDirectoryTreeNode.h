#pragma once

#include "core/text/YString.h"

#include <cstdint>
#include <memory>
#include <vector>

struct YFileEntry;

// The settings a folder may carry in its ".dirsettings" file: the font of its entry (-1: the
// tree's) and its sort group (1 sorts after the folders without the setting). The file is only
// ever read; a missing, unreadable or damaged file leaves the defaults, without a message, so a
// read-only or broken folder never disturbs the user on every visit.
struct YFolderSettings {
    int32_t fontIndex = -1;
    int8_t priority = 0;

    static YFolderSettings Read(const YString& folder);
};

// One entry of the directory tree: a folder, a special place or the root. Children are listed
// lazily and kept sorted: priority, then files before folders, then natural order of the names.
class YDirectoryTreeNode {
public:
    // The root at the path (empty: the root of the computer with the special places).
    YDirectoryTreeNode(const YString& rootPath, uint8_t options, int8_t priority);
    YDirectoryTreeNode(const YDirectoryTreeNode&) = delete;
    YDirectoryTreeNode& operator=(const YDirectoryTreeNode&) = delete;

    static constexpr uint8_t kLoadSettings = 0x02;

    const YString& GetName() const { return m_name; }
    const YString& GetDisplayText() const { return m_displayText; }
    bool IsFolder() const { return m_isFolder; }
    uint8_t GetOptions() const { return m_options; }
    int8_t GetPriority() const { return m_priority; }
    int32_t GetFontIndex() const { return m_fontIndex; }
    int32_t GetDepth() const { return m_depth; }
    YDirectoryTreeNode* GetParent() const { return m_parent; }
    YDirectoryTreeNode* GetNext() const { return m_next; }
    YDirectoryTreeNode* GetPrevious() const { return m_previous; }
    int32_t GetChildCount() const { return static_cast<int32_t>(m_children.size()); }
    YDirectoryTreeNode* GetChild(int32_t index) const { return m_children[size_t(index)].get(); }
    bool IsListed() const { return (m_scanFlags & 1) != 0; }

    // Lists the children once (again after DeleteChildren); listing errors end it quietly.
    void EnsureChildren();
    void ScanChildren();
    bool IsLeaf();
    YString GetFullPath() const;
    YString GetRelativePath() const;
    int32_t FindChild(const YString& name) const;
    // Forgets the children and the sub-folder probe, so that the folder is listed and probed again.
    void DeleteChildren();
    // After a rename on disk: the new name, shown as it is.
    void SetName(const YString& name) {
        m_name = name;
        m_displayText = name;
    }
    // Throws "Index out of range." for an index outside the children.
    void RemoveChildAt(int32_t index);
    // Lists the way down to the path below this node and answers its node, or the deepest node
    // that exists on the way.
    YDirectoryTreeNode* Walk(const YString& path);

private:
    YDirectoryTreeNode(YDirectoryTreeNode* parent, const YString& parentPath, const YFileEntry& entry);
    void Relink();

    YString m_name;
    YString m_displayText;
    bool m_isFolder = true;
    bool m_lastComponent = false;
    int8_t m_priority = 0;
    YDirectoryTreeNode* m_parent = nullptr;
    YDirectoryTreeNode* m_next = nullptr;
    YDirectoryTreeNode* m_previous = nullptr;
    int32_t m_depth = 0;
    uint8_t m_scanFlags = 0;
    std::vector<std::unique_ptr<YDirectoryTreeNode>> m_children;
    uint8_t m_options = 0;
    int32_t m_fontIndex = -1;
    YString m_rootPath;
};
