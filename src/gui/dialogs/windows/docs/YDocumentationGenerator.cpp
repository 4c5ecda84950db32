/*
 * Writes a control's documentation as an HTML page in a folder of its own, has an external
 * converter turn it into a PDF and opens the result. GenerateDocumentation takes the whole path
 * under a progress window, while ShowDocumentationInBrowser stops at the page and opens that. Both
 * rely on one shared settings object that WriteDocumentationIndex reads, so the mode must be in
 * place before a page is written. The steps report failure by throwing YException, which these two
 * entry points catch and show to the user.
 */
#include "gui/dialogs/windows/docs/YDocumentationGenerator.h"

#include "core/YException.h"
#include "core/text/YPathText.h"
#include "core/text/YStringArray.h"
#include "gui/control/ControlText.h"
#include "gui/control/YCaptionButton.h"
#include "gui/control/YControl.h"
#include "gui/control/YControlDocumentation.h"
#include "gui/dialogs/YMessageBoxes.h"
#include "gui/dialogs/windows/TrimmedText.h"
#include "gui/dialogs/windows/YProgressWindow.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/dialogs/windows/docs/YDocumentationImages.h"
#include "gui/dialogs/windows/docs/YDocumentationSections.h"
#include "gui/dialogs/windows/docs/YHelpMarkupHTML.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "system/files/HostPath.h"
#include "system/files/YFile.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YModule.h"
#include "system/module/YSystem.h"
#include "system/streams/YFileStream.h"
#include "gui/window/YWindows.h"

#include <string>
#include <vector>

namespace {

// The one settings object, built on first use. GetDocumentationSettings hands out a reference to
// it, so a later SetDocumentationSettings shows through references already held.
YDocumentationSettings& Settings() {
    static YDocumentationSettings settings;
    return settings;
}

YString WithoutMaker(const YString& text) {
    YString out = text;
    out.Replace(YString("Tovarine "), YString(), true);
    return out;
}

// A name from a window becomes one folder or file name: separators and the parent folder's
// name never lead out of the documentation folder.
YString SafeFileName(const YString& name) {
    YString out = name;
    out.ReplaceCharacter(u'/', u'_');
    out.ReplaceCharacter(u'\\', u'_');
    out.ReplaceCharacter(u'\0', u'_');
    // With the separators gone, a whole name of "." or ".." could still mean another folder, and
    // an empty one the parent itself. "../x" has already become ".._x" and needs no replacement.
    if (out.IsEmpty() || out.CompareNoCase(YString(".")) == 0 || out.CompareNoCase(YString("..")) == 0)
        out = YString("Window");
    return out;
}

// Empties the images folder of the pictures a run writes, without following links: a link found
// at the folder's place is removed, never what it points to, and only PNG files go.
void ResetImagesFolder(const YString& folder) {
    const std::string host = ToHostPath(folder);
    const platform::EntryStatus status = platform::GetEntryStatus(host);
    // A link or plain file at this place has to go first, so that CreatePath below can make a real
    // folder there.
    if (status.kind == platform::EntryKind::Link || status.kind == platform::EntryKind::File) {
        platform::RemoveEntry(host);
    } else if (status.kind == platform::EntryKind::Directory) {
        platform::DirectoryReader reader;
        if (reader.Open(host)) {
            std::string name;
            bool isDirectory = false;
            // Names are gathered first and removed after the reading loop, so the folder does not
            // change while it is being read. The ending is compared with its case, so "A.PNG"
            // stays, and so does a file named just ".png".
            std::vector<std::string> pictures;
            while (reader.Next(name, isDirectory))
                if (!isDirectory && name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                    pictures.push_back(name);
            for (const std::string& picture : pictures) {
                const std::string path = host + "/" + picture;
                // The reader tells directories from the rest and no more, so the kind is looked up
                // again and anything but a file or link is left alone.
                const platform::EntryKind kind = platform::GetEntryStatus(path).kind;
                if (kind == platform::EntryKind::File || kind == platform::EntryKind::Link)
                    platform::RemoveEntry(path);
            }
        }
    }
    try {
        YFile::CreatePath(folder);
    } catch (const YException&) {
        // A picture that cannot be written later reports the folder's failure.
    }
}

// The embedding program's own HTML for a place of the page, from the named texts: an empty line
// when it defines none.
void WriteMarker(YDocumentationContext& context, const char* name) {
    context.WriteLine(GetSystem().GetNamedText(YString::FromCString(name)));
}

void WriteFrame(YControl& control, YDocumentationContext& context, const YString& title) {
    context.WriteLine(YString("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">"));
    // The page is UTF-8; the declaration says so, so that the converter reads names as they are.
    context.WriteLine(YString("<?xml version=\"1.0\" encoding=\"utf-8\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"));
    context.WriteLine(YString("<head>"));
    context.WriteLine(YString("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\" />"));
    YString titleLine("<title>");
    titleLine.Append(EscapeHTML(title));
    titleLine.Append(YString("</title>"));
    context.WriteLine(titleLine);
    WriteMarker(context, "DTAGS");
    context.WriteLine(YString("</head>"));
    context.WriteLine(YString("<body>"));
    // The markers depend on the mode. For a main window, mode 1 gives DBEGIN and DBEGINMAIN before
    // the content and DENDMAIN and DEND after it; mode 0 puts DBEGINMAIN, DENDMAIN and DEND
    // together after the content. Mode 2 writes DBEGIN alone.
    if (context.mode != 0) WriteMarker(context, "DBEGIN");
    if (context.mode == 1 && control.mainWindow) WriteMarker(context, "DBEGINMAIN");
    // The content must come before the "Used controls" list, which prints the control types
    // collected in the context during the run.
    DocumentSubWindow(control, context, YString(), -1, false);
    YControl* window = control.GetWindow() ? control.GetWindow() : &control;
    // A window with an owner gets no list, so the general part appears on the pages of unowned
    // windows.
    if (context.mode != 2 && !window->GetOwner()) {
        for (int i = 0; i < 4; ++i) context.WriteLine(YString());
        context.WriteLine(YString("<div class=\"container1\"><h2>Used controls</h2>"));
        context.WriteLine(YString());
        context.WriteLine(YString(
            "<p>Here we discuss the general properties of all application controls. As a most important rule you "
            "should note, that you can always use any question mark button or F1 (or Ctrl+F1 or Ctrl+H) key with the "
            "mouse cursor over a specified control to get detailed information about what it does and how to use "
            "it.</p>"));
        context.usedControlTypes.ForEach([&](const YString&, const YString& block) {
            context.WriteLine(block);
            context.WriteLine(YString());
            context.WriteLine(YString());
        });
        context.WriteLine(YString("</div>"));
    }
    if (control.mainWindow && context.mode != 2) {
        if (context.mode == 0) WriteMarker(context, "DBEGINMAIN");
        WriteMarker(context, "DENDMAIN");
        WriteMarker(context, "DEND");
    }
    context.WriteLine(YString("</body>"));
}

} // namespace

void SetDocumentationSettings(const YDocumentationSettings& settings) { Settings() = settings; }

const YDocumentationSettings& GetDocumentationSettings() { return Settings(); }

YString GetDocumentationPageName(const YControl& control) {
    YString name = control.GetName();
    if (!control.IsTopLevel() && !control.GetCaption().IsEmpty()) name = control.GetCaption();
    // Trimming comes before the file name check, so a name of blanks alone turns into "Window". A
    // caption "Copy/Move" of a control inside a window gives "Copy_Move".
    return SafeFileName(Trimmed(WithoutMaker(name)));
}

YString GetDocumentationPdfName(const YControl& control, int32_t mode) {
    const YString name = SafeFileName(WithoutMaker(control.GetName()));
    // The suffix is added after the name has been made fit for a file: "A/B" in mode 2 gives
    // "A_B_intro.pdf".
    return JoinText({name, mode == 2 ? YString("_intro.pdf") : YString(".pdf")});
}

YString GetDocumentationFolder() {
    const YString& folder = Settings().folder;
    // A configured folder is answered as it stands and not created here; WriteDocumentationIndex
    // creates the page folder below it.
    if (!folder.IsEmpty()) return folder;
    const YString global = YModule::GetDataPath_Global(YString("Documentations/HTML"));
    YFile::CreatePath(global);
    return global;
}

YString WriteDocumentationIndex(YControl& control) {
    const YString name = GetDocumentationPageName(control);
    const YString pageFolder = CombinePaths(GetDocumentationFolder(), name);
    YFile::CreatePath(pageFolder);
    const YString page = CombinePaths(pageFolder, YString("index.htm"));
    const YString images = CombinePaths(pageFolder, YString("images"));
    // The page folder has to exist before the stream creates the file in it. The context keeps a
    // reference to the stream, so the stream is declared first and outlives it; both end on
    // return, before a caller hands the page on.
    YFileStream stream(page, YOpenMode(uint8_t(YOpenMode::kWrite) | uint8_t(YOpenMode::kCreate)));
    YDocumentationContext context(stream, images, Settings().mode);
    // Old pictures go before the page is written, because UniqueImageName avoids existing files: a
    // leftover "x.png" would push the new picture to "x0.png".
    ResetImagesFolder(images);
    WriteFrame(control, context, name);
    return page;
}

void ConvertDocumentationToPdf(const YString& pagePath, const YString& pdfPath) {
    // Does not return: each check below can rely on the earlier ones having passed.
    const auto fail = [](const char* reason) {
        YString message("Could not convert the documentation to PDF: ");
        message.Append(YString::FromCString(reason));
        throw YException(message);
    };
    const YDocumentationSettings& settings = Settings();
    const YString pageFolder = ExtractFilePath(pagePath);
    // An old PDF must never pass for the new one.
    if (YFile::Exists(pdfPath)) YFile::Delete(pdfPath);
    // The paths are separate arguments, so blanks in them need no quoting. Local file access is
    // switched off except for the page's folder, which the page needs to load its pictures from
    // "images".
    const std::vector<std::string> arguments = {
        "--quiet", "--disable-javascript", "--disable-local-file-access", "--allow", ToHostPath(pageFolder),
        "--zoom", "2", ToHostPath(pagePath), ToHostPath(pdfPath)};
    const std::string program = ToHostPath(settings.converter);
    if (program.empty() || program[0] != '/') fail("the converter must be named by an absolute path.");
    const int process = platform::StartProcess(program, arguments, ToHostPath(pageFolder));
    if (process < 0) fail("the converter could not be started.");
    const int code = platform::WaitForProcessFor(process, settings.converterTimeLimitMs);
    // The time limit has its own code, -2, and is tested before the general check, which would
    // otherwise report it as an ordinary failure.
    if (code == -2) fail("the converter did not finish in time.");
    if (code != 0) fail("the converter failed.");
    // An exit code of 0 is not enough: a missing or empty file counts as a failure too.
    if (!YFile::IsFile(pdfPath) || YFile::GetFileSize(pdfPath) <= 0) fail("the converter wrote no PDF.");
}

YString GenerateDocumentation(YControl& control) {
    try {
        // The bar runs from 0 to 2, one unit for the page and one for the PDF. There is no Cancel
        // button.
        YProgressWindow progress(&control, YSharedText(YString("Generating documentation"), 24), 0, 2, 0, false, 1,
                                 YString());
        progress.Show();
        const YString page = WriteDocumentationIndex(control);
        progress.AddPosition(1, 0, true);
        // The PDF lies beside the pages' folder, not in it: pages in "/a/docs" give a PDF in "/a".
        const YString parent = ExtractFilePath(GetDocumentationFolder());
        YFile::CreatePath(parent);
        const YString pdf = CombinePaths(parent, GetDocumentationPdfName(control, Settings().mode));
        YString status("Converting output to ");
        // The status is set as markup, so the path is escaped to keep its characters from being
        // read as tags.
        status.Append(EscapeMarkup(pdf));
        YSharedText statusText;
        statusText.Edit().SetMarkup(status);
        progress.SetText(statusText, 0, true);
        ConvertDocumentationToPdf(page, pdf);
        progress.AddPosition(1, 0, true);
        OpenInUserApplication(pdf);
        return pdf;
    } catch (const YException& failure) {
        // The progress window belongs to the try block and is already destroyed when the message
        // appears.
        ShowErrorMessage(&control, EscapeMarkup(failure.GetMessage()), YString());
        return YString();
    }
}

void ShowDocumentationInBrowser(YControl& control) {
    YDocumentationSettings settings = Settings();
    const YDocumentationSettings kept = settings;
    // WriteDocumentationIndex takes its mode from the shared settings, so mode 0 is put there for
    // this one page and the kept copy is restored on success and on a YException.
    settings.mode = 0;
    SetDocumentationSettings(settings);
    try {
        const YString page = WriteDocumentationIndex(control);
        // Restored before the page is opened. If opening throws, the handler sets the same values
        // once more, which changes nothing.
        SetDocumentationSettings(kept);
        OpenInUserApplication(page);
    } catch (const YException& failure) {
        SetDocumentationSettings(kept);
        ShowErrorMessage(&control, EscapeMarkup(failure.GetMessage()), YString());
    }
}

void OpenInUserApplication(const YString& path) {
    // A page or PDF that happened to be executable must never be started as a program.
    const int process = platform::StartProcess(platform::DocumentOpener(), {ToHostPath(path)}, std::string());
    // A negative value means that no process was started. What the opener does with the path
    // afterwards is not checked here.
    if (process < 0) {
        YString message("Could not open \"");
        message.Append(path);
        message.Append(YString("\"."));
        throw YException(message);
    }
    platform::ReleaseProcess(process);
}

void InstallDocumentationGenerator() {
    // Starts from a copy of the current settings, so a folder or converter set earlier survives
    // and the mode alone is replaced. Without a windows object the mode is 0.
    YDocumentationSettings settings = GetDocumentationSettings();
    settings.mode = GetWindows() ? GetWindows()->GetSettings().doc : 0;
    SetDocumentationSettings(settings);
    SetHelpButtonDocumentation(settings.mode, [](YControl& window) { GenerateDocumentation(window); });
    SetCaptionToolRunner([](YControl& window, bool structureDump) {
        // The product name is read at the time of the click, so later settings take effect. A
        // request for a structure dump does nothing here.
        if (!structureDump) SaveWindowScreenshot(window, GetDocumentationSettings().productName);
    });
    SetSubWindowDocumenter([](YDocumentationContext& context, YControl& window, const YString& title, int32_t placement,
                              bool includePlain) { DocumentSubWindow(window, context, title, placement, includePlain); });
}
