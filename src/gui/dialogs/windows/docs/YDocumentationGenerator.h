#pragma once

#include "core/text/YString.h"

#include <cstdint>

class YControl;

// Where and how the documentation is written.
struct YDocumentationSettings {
    // The folder of the pages (one folder per window); empty: "Documentations/HTML" in the maker's
    // all-users data folder. The PDFs go to its parent folder.
    YString folder;
    // 0 off (the help window's page), 1 or 2 on; 2 names the PDF "_intro.pdf" and leaves the
    // "Used controls" list out.
    int32_t mode = 1;
    // The HTML-to-PDF converter, run by this absolute path with an argument vector.
    YString converter = YString("/usr/bin/wkhtmltopdf");
    // A converter still running after this time is ended and the conversion reported as failed.
    int32_t converterTimeLimitMs = 120000;
    // The product that names the user's window screenshots.
    YString productName = YString("Kestrawin");
};
void SetDocumentationSettings(const YDocumentationSettings& settings);
const YDocumentationSettings& GetDocumentationSettings();

// The page name of a control: its name (a control inside a window: its caption when it has one),
// without the maker's "Tovarine " and trimmed; never a path.
YString GetDocumentationPageName(const YControl& control);
// The PDF's name: the control's name without "Tovarine ", then "_intro.pdf" (mode 2) or ".pdf".
YString GetDocumentationPdfName(const YControl& control, int32_t mode);
YString GetDocumentationFolder();

// Writes the page of the control (normally a window) with its pictures into a folder of its own
// and answers the page's path. Throws the failing file operation's YException and "Window has been
// unexpectedly closed.".
YString WriteDocumentationIndex(YControl& control);
// Converts the page into the PDF at pdfPath: the old PDF goes first, the converter's exit code is
// checked and the PDF must exist afterwards. Throws "Could not convert the documentation to PDF."
// with the reason otherwise.
void ConvertDocumentationToPdf(const YString& pagePath, const YString& pdfPath);
// The documentation command: page, PDF and the PDF opened, under a progress window; failures are
// shown to the user. Answers the PDF's path, empty after a failure.
YString GenerateDocumentation(YControl& control);
// The help window's "Display in web browser": the page written (mode 0) and opened.
void ShowDocumentationInBrowser(YControl& control);

// Opens a document or folder in the user's application for it; never runs it as a program.
// Throws "Could not open "{0}"." when no application could be started.
void OpenInUserApplication(const YString& path);
// Connects the generator to the control base: the help button with Ctrl, Alt and Shift (in the
// documentation mode "Doc" of the GUI settings), sub-windows that handlers document, and the help
// window's "Display in web browser", and the window screenshot of a caption's Ctrl+Shift right
// click.
void InstallDocumentationGenerator();
