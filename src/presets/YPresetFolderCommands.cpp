/*
 * Changes the folder tree of the presets and reports on its authors. The plain functions only
 * alter the tree in memory; the command functions ask the user first, then call them and save
 * through CommitPresets. They let exceptions pass, and RunPresetCommand is the wrapper that turns
 * these into an error box and can restore the tree from storage.
 */
#include "presets/YPresetFolderCommands.h"

#include "core/YException.h"
#include "core/containers/YHashMap.h"
#include "core/format/YFormatter.h"
#include "core/text/YStringArray.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetServices.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLIterator.h"

using namespace presetkeys;

// Returns true only when the command ran without a YException. A command that the user cancelled
// also returns true, because cancelling does not throw.
bool RunPresetCommand(YPresetManager& manager, YControl* window, const std::function<void()>& command,
                      const std::function<void()>& rebuild, bool reload) {
    try {
        command();
        return true;
    } catch (const YException& e) {
        ShowErrorMessage(window, e.GetMessage(), YString());
    }
    // A command can fail after it changed the tree, for example while saving, so the presets are
    // loaded again to drop the half-done change. The rebuild runs even if that reload fails, since
    // the view may still refer to items that are gone.
    if (reload) {
        try {
            manager.ReloadPresets();
        } catch (const YException& e) {
            ShowErrorMessage(window, e.GetMessage(), YString());
        }
        if (rebuild) rebuild();
    }
    return false;
}

// A manager without a type is not saved, so its changes stay in memory.
void CommitPresets(YPresetManager& manager) {
    if (manager.HasType()) manager.SavePresets();
}

YXMLItem& AppendPresetFolder(YXMLItem& parent, const YString& name) {
    YXMLItem& folder = parent.AppendSubItem(YString(kDirectory));
    folder.SetAttribute(kFolderName, TextValue(name));
    return folder;
}

void RenamePresetFolder(YXMLItem& folder, const YString& name) {
    folder.SetAttribute(kFolderName, TextValue(name));
}

void DeletePresetFolder(YXMLItem& folder) {
    // The root is recognised by having no parent. DeletePresetFolderCommand tests this before it
    // asks, so there the root gives false instead of an exception.
    YXMLItem* parent = folder.GetParent();
    if (!parent) throw YException("The root folder cannot be deleted.");
    parent->RemoveSubItem(&folder, false);
}

YXMLItem* AddPresetFolderCommand(YPresetManager& manager, YXMLItem& parent, YControl* window) {
    // The text is both the suggestion shown in the dialog and the place where the entered name
    // arrives.
    YString name("New folder ");
    if (!ShowEditDialog(window, YString("Enter the name of the new folder"), name, true)) return nullptr;
    YXMLItem& folder = AppendPresetFolder(parent, name);
    CommitPresets(manager);
    return &folder;
}

bool RenamePresetFolderCommand(YPresetManager& manager, YXMLItem& folder, const YString& currentName,
                               YControl* window) {
    YString name = currentName;
    if (!ShowEditDialog(window, YString("Enter the new name of the folder"), name, true)) return false;
    RenamePresetFolder(folder, name);
    CommitPresets(manager);
    return true;
}

bool DeletePresetFolderCommand(YPresetManager& manager, YXMLItem& folder, const YString& name,
                               YControl* window) {
    if (!folder.GetParent()) return false;
    // The name is escaped because the question is markup, and a name with tags in it would change
    // how the text is shown.
    const YString question =
        YFormatter("Are you sure you want to delete the selected folder <cred>{0}</cred> "
                   "including all its presets and sub-folders?")
            .AddText(EscapeMarkup(name))
            .GetResult();
    if (!ShowQuestion(window, question, true, YString())) return false;
    DeletePresetFolder(folder);
    CommitPresets(manager);
    return true;
}

// Walks all levels below the folder and counts presets by the author named in their "info" text. A
// preset without the marker counts as undefined, so the total equals the undefined ones plus the
// sum of the author counts.
YString MakePresetAuthorsReport(YXMLItem& folder) {
    int32_t total = 0;
    int32_t undefined = 0;
    YStringHashMap<int32_t> authors;
    const YString marker("Author: ");
    YXMLTreeIterator walk;
    walk.Start(folder);
    while (walk.Next()) {
        YXMLItem* item = walk.GetCurrent();
        if (item == &folder || item->GetName().CompareNoCase(YString(kPreset)) != 0) continue;
        ++total;
        YString info;
        item->GetAttributeText(info, kInfo, YString());
        const int32_t p = info.FindNoCase(marker);
        if (p < 0) {
            ++undefined;
            continue;
        }
        // The 8 is the length of the marker "Author: ". For the info "Author: Ann\nWarm pad" the
        // marker is at 0, the rest is "Ann\nWarm pad", the line feed is at 3 and the author
        // becomes "Ann". Without a line feed the author runs to the end of the text.
        YString author = info.Mid(p + 8, info.GetLength());
        const int32_t lineFeed = author.Find(YString("\n"));
        if (lineFeed >= 0) author = author.Mid(0, lineFeed);
        if (int32_t* count = authors.Lookup(author))
            ++*count;
        else
            authors.Add(author, 1);
    }
    YStringArray lines;
    authors.ForEachStored([&](const YString& author, int32_t count) {
        YString line = author;
        line.Append(YString(": "));
        line.Append(YString::FromInteger(count));
        lines.Add(line);
    });
    // The hash map gives its entries in no useful order, so the finished lines are sorted by their
    // text, which puts them in order of author and not of count.
    lines.Sort();
    YString report =
        YFormatter("Total: {0}\nUndefined: {1}\n").AddInteger(total).AddInteger(undefined).GetResult();
    report.Append(u'\n');
    report.Append(lines.Join(YString("\n")));
    return report;
}

void ShowPresetAuthorsReport(YXMLItem& folder, YControl* window) {
    try {
        const YString report = MakePresetAuthorsReport(folder);
        // The clipboard gets the report as plain text, before escaping, so that names can be
        // pasted as they were written.
        GetClipboardText().SetText(report);
        // The box reads markup: author names come from presets of other people.
        ShowInformation(window, EscapeMarkup(report), YString());
    } catch (const YException& e) {
        ShowErrorMessage(window, e.GetMessage(), YString());
    }
}
