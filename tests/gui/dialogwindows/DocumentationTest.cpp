// The documentation generator: help markup to HTML tag by tag, the icon rule, the shown picture
// widths, a page written over a test window tree (sections in tree order, titles and help texts
// kept as text, pictures that read back as the window's software paint), the images folder
// emptied without following links, and the PDF made by the converter and read back with poppler.

#include "DialogTestSupport.h"

#include "gui/control/YCaptionButton.h"
#include "gui/control/YControlDocumentation.h"
#include "gui/control/layouts/YLayout.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YPanel.h"
#include "gui/controls/YProgressBar.h"
#include "gui/controls/YZoomer.h"
#include "gui/controls/vector/YVectorEditor.h"
#include "gui/dialogs/windows/docs/YDocumentationSections.h"
#include "xml/YXMLItem.h"
#include "gui/dialogs/windows/docs/YDocumentationContext.h"
#include "gui/dialogs/windows/docs/YDocumentationGenerator.h"
#include "gui/dialogs/windows/docs/YDocumentationImages.h"
#include "gui/dialogs/windows/docs/YHelpMarkupHTML.h"
#include "core/streams/YMemoryStream.h"
#include "gui/drawing/raster/YBitmap.h"
#include "support/HostFolderSandbox.h"
#include "support/TempFiles.h"
#include "system/module/YFrameworkGlobals.h"
#include "system/module/YModule.h"
#include "system/module/YSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace dlgtest;

namespace {

// Binary mode keeps the page's "\r\n" as written, which the checks on line ends rely on. A file
// that can't be opened gives an empty string, so a missing page shows up in the caller's searches.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns what the command writes to standard output. The exit status is dropped and a pipe that
// can't be opened gives an empty string, so callers judge by the text or by the files the command
// leaves. Callers put paths in single quotes themselves, since the command goes through the shell.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

} // namespace

TEST(HelpMarkup, TagsBecomeHTMLOneByOne) {
    const struct {
        const char* markup;
        const char* html;
    } cases[] = {
        {"<name>Zoom</name> <value>0%</value>", "<span class=\"name\">Zoom</span> <span class=\"value\">0%</span>"},
        {"<shortcut>F1</shortcut>", "<span class=\"shortcut\">F1</span>"},
        {"<shortcutnop>x</shortcutnop>", "<span class=\"shortcutnop\">x</span>"},
        {"<control>c</control><range>r</range>", "<span class=\"control\">c</span><span class=\"range\">r</span>"},
        {"<reference>a</reference><symbol>b</symbol><example>e</example>",
         "<span class=\"reference\">a</span><span class=\"symbol\">b</span><span class=\"example\">e</span>"},
        {"<cred>r</cred><cblue>b</cblue><cgreen>g</cgreen><module>m</module>",
         "<span class=\"cred\">r</span><span class=\"cblue\">b</span><span class=\"cgreen\">g</span><span "
         "class=\"module\">m</span>"},
        {"<p>Text</p>", "<br />Text"},
        {"<P>Text", "<P>Text"},
        {"<p align=center>Text", "<p align=center>Text"},
        {"<l1>a</l1><l2>b</l2><l3>c</l3><l4>d</l4>", "<h3>a</h3><h2>b</h2><h2>c</h2><l4>d</l4>"},
        {"<header1>a</header1><header2>b</header2>", "<h3>a</h3><h2>b</h2>"},
    };
    // Tags are matched exactly: "<p>" turns into a line break and "</p>" vanishes, while "<P>" and
    // "<p align=center>" pass through untouched. Heading numbers don't carry over, as l1 becomes
    // h3, l2 and l3 both become h2, and l4 is no known tag and stays.
    for (const auto& c : cases) EXPECT_EQ(::Narrow(HelpMarkupToHTML(YString::FromCString(c.markup))), c.html) << c.markup;
}

TEST(HelpMarkup, IconsAreRemovedAndASentenceThatBeganWithOneGetsThis) {
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"<img icon=open>Open the file", "Open the file"},
        {"<img icon=open> opens the file", "This opens the file"},
        {"Press <img icon=save>", "Press This"},
        {"<img icon=a><img icon=b> saves", "ThisThis saves"},
        {"<IMG ICON=x> 2 ways", " 2 ways"},
        {"<img icon=never closed", "This"},
    };
    // The text is edited in place, so each case works on a fresh copy. What follows the icon
    // decides: before "Open" or " 2 ways" the tag just goes, before " opens" or at the end of the
    // text "This" takes its place. Two icons in a row give "ThisThis", and a tag that is never
    // closed takes the rest of the text with it.
    for (const auto& c : cases) {
        YString text = YString::FromCString(c.text);
        RemoveHelpIcons(text);
        EXPECT_EQ(::Narrow(text), c.result) << c.text;
    }
}

TEST(HelpMarkup, ScriptsAndQuotesInHelpStayText) {
    // Known help tags such as name survive for the later conversion to HTML, while quotes and
    // unknown tags become entities.
    EXPECT_EQ(::Narrow(SanitizeHelpMarkup("<name>A</name> \"q\" <script>alert(1)</script>")),
              "<name>A</name> &quot;q&quot; &lt;script&gt;alert(1)&lt;/script&gt;");
    // An img tag counts as markup only in its icon form; with other attributes it is escaped like
    // any unknown tag.
    EXPECT_EQ(::Narrow(SanitizeHelpMarkup("<img src=x onerror=alert(1)>")), "&lt;img src=x onerror=alert(1)&gt;");
    // This one keeps no tags at all. The ampersand of a new entity must not be escaped again: "<"
    // gives "&lt;", not "&amp;lt;".
    EXPECT_EQ(::Narrow(EscapeHTML("a<b>&\"'")), "a&lt;b&gt;&amp;&quot;&#39;");
}

TEST(DocumentationImages, ShownWidthsAreThreeQuartersTiesToEvenAtMost800) {
    // 6 pixels give 4.5 and go down to 4, 10 give 7.5 and go up to 8, so both ties land on the
    // even number. 1200 would give 900 and is held at 800; 1067 gives 800.25 and reaches 800 by
    // rounding.
    for (const auto& [pixels, shown] : {std::pair{1200, 800}, {100, 75}, {6, 4}, {10, 8}, {1067, 800}})
        EXPECT_EQ(ShownImageWidth(pixels), shown) << pixels;
}

namespace {

// Sends the generated pages into a temporary folder and supplies the window tree that most of the
// tests document. The settings are reached through free functions and outlive a test, so they are
// set before each one and put back to their defaults after it.
class Documentation : public Dialogs {
protected:
    void SetUp() override {
        Dialogs::SetUp();
        YDocumentationSettings settings;
        settings.folder = YString::FromCString((temp / "Documentation" / "HTML").c_str());
        // Mode 1 is the starting point; the tests that need another mode copy these settings and
        // change the copy, which keeps the folder.
        settings.mode = 1;
        SetDocumentationSettings(settings);
    }
    void TearDown() override {
        // Defaults come back here, so a converter or mode set by one test doesn't reach the next.
        SetDocumentationSettings(YDocumentationSettings());
        Dialogs::TearDown();
    }
    // A window with a framed panel (a container section), an edit inside it and a plain child.
    YControl* MakeTree() {
        // The title has two words, but the page folder, the page title and the PDF are all
        // expected under "Kestrawin" alone.
        YControl* window = MakeStyledWindow("Tovarine Kestrawin", {420, 260});
        window->SetControlType(YControl::kWindow);
        window->SetHelpText("<name>Kestrawin</name> installs the plug-ins.");
        auto* panel = new YPanel(window, YString("Filter"), true);
        panel->SetHelpText("<name>Filter</name> Sets the <value>cut-off</value>.");
        window->SetClientControl(panel);
        auto* edit = new YEdit(panel, YString("Cutoff"), YString("1000"), false);
        // The quotes and the script tag are there on purpose: the page and PDF tests look for them
        // as plain text.
        edit->SetHelpText("<name>Cut-off \"Hz\"</name> <script>alert(1)</script> is typed here.");
        panel->SetClientControl(edit);
        // Opened only once the tree is complete. Tests that add caption buttons to the open window
        // afterwards have to call Relayout and Pump themselves.
        Open(window);
        return window;
    }
    // Must stay declared before temp, whose initializer reads this folder's path; members are
    // initialized in the order of their declaration.
    YTempFolder folder{"kwdocs"};
    fs::path temp = folder.Path();
};

} // namespace

TEST_F(Documentation, APageHoldsTheSectionsInTreeOrderWithTextKeptAsText) {
    YControl* window = MakeTree();
    const YString page = WriteDocumentationIndex(*window);
    const fs::path folder = temp / "Documentation" / "HTML" / "Kestrawin";
    EXPECT_EQ(::Narrow(page), (folder / "index.htm").string());
    const std::string html = Read(folder / "index.htm");
    // The page's frame ends its lines with "\r\n" while the sections use a bare "\n", so the
    // searched strings have to follow the part of the page they come from.
    EXPECT_NE(html.find("<title>Kestrawin</title>\r\n"), std::string::npos) << html;
    // The window's section, the panel's inside it, the edit's last; then the list of used controls.
    const size_t window_ = html.find("<h1>Kestrawin</h1>");
    const size_t panel = html.find("<div class=\"container2\">\n<h2>Filter</h2>");
    const size_t edit = html.find("Cut-off &quot;Hz&quot;</h6>");
    const size_t used = html.find("<h2>Used controls</h2>");
    // These are assertions because npos is the largest size_t: a missing later section would
    // otherwise pass the order checks below.
    ASSERT_NE(window_, std::string::npos) << html;
    ASSERT_NE(panel, std::string::npos) << html;
    ASSERT_NE(edit, std::string::npos) << html;
    ASSERT_NE(used, std::string::npos) << html;
    EXPECT_LT(window_, panel);
    EXPECT_LT(panel, edit);
    EXPECT_LT(edit, used);
    EXPECT_NE(html.find("<span class=\"name\">Filter</span> Sets the <span class=\"value\">cut-off</span>."),
              std::string::npos);
    // Searches for the opening alone, so a script tag with attributes would be caught too. The
    // next check makes sure that the help's script was kept as text and not simply dropped.
    EXPECT_EQ(html.find("<script"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos);
    // "</body>" and "\r\n" make 9 characters, so nothing may follow the closing tag.
    EXPECT_EQ(html.substr(html.size() - 9), "</body>\r\n");
}

namespace {

// The embedding program's texts for the page's marker places, taken away again afterwards.
class MarkerTexts {
public:
    MarkerTexts() {
        GetSystem().GetNamedTexts().ForEach(
            [&](const YString& key, const YString& value) { m_kept.emplace_back(key, value); });
        for (const char* name : {"DTAGS", "DBEGIN", "DBEGINMAIN", "DENDMAIN", "DEND"}) {
            // The place's name is wrapped in an HTML comment, as in "<!--M:DEND-->", which
            // MarkersOf can find and take apart again.
            YString text("<!--M:");
            text.Append(YString::FromCString(name));
            text.Append(YString("-->"));
            GetSystem().GetNamedTexts().Insert(YString::FromCString(name), text);
        }
    }
    ~MarkerTexts() {
        // Clearing everything first also removes names that didn't exist before; inserting the
        // kept pairs then brings back the values that were replaced.
        GetSystem().GetNamedTexts().RemoveAll();
        for (const auto& [key, value] : m_kept) GetSystem().GetNamedTexts().Insert(key, value);
    }

private:
    std::vector<std::pair<YString, YString>> m_kept;
};

// Lists the marker names in the order they stand in the page, repeats included, so one comparison
// checks presence, order and count. For "<!--M:DEND-->" at 0 the name starts at 6 and "-->" stands
// at 10, which leaves 10 - 0 - 6 = 4 characters.
std::vector<std::string> MarkersOf(const std::string& html) {
    std::vector<std::string> found;
    for (size_t at = html.find("<!--M:"); at != std::string::npos; at = html.find("<!--M:", at + 1))
        found.push_back(html.substr(at + 6, html.find("-->", at) - at - 6));
    return found;
}

} // namespace

TEST_F(Documentation, TheFrameCarriesTheMarkersOfItsModeAndTheMainWindowIsTitledWithTheProduct) {
    struct Case {
        int32_t mode;
        bool mainWindow;
        std::vector<std::string> markers;
    };
    // DTAGS is there in every case and DBEGIN in every mode but 0. The three main window markers
    // need a main window and a mode other than 2, so the last case has the same list as its
    // counterpart without a main window.
    const Case cases[] = {
        {0, false, {"DTAGS"}},
        {1, false, {"DTAGS", "DBEGIN"}},
        {2, false, {"DTAGS", "DBEGIN"}},
        {0, true, {"DTAGS", "DBEGINMAIN", "DENDMAIN", "DEND"}},
        {1, true, {"DTAGS", "DBEGIN", "DBEGINMAIN", "DENDMAIN", "DEND"}},
        {2, true, {"DTAGS", "DBEGIN"}},
    };
    // Has to exist before the first page is written, since the pages pick the texts up while they
    // are generated.
    MarkerTexts markers;
    YControl* window = MakeTree();
    for (const Case& c : cases) {
        // Starts from the current settings so that the fixture's folder is kept.
        YDocumentationSettings settings = GetDocumentationSettings();
        settings.mode = c.mode;
        settings.productName = YString("Product X");
        SetDocumentationSettings(settings);
        window->mainWindow = c.mainWindow;
        // All the cases write the same page again, so it is read back before the next case
        // replaces it.
        const std::string html = Read(::Narrow(WriteDocumentationIndex(*window)));
        const std::string context = "mode " + std::to_string(c.mode) + (c.mainWindow ? " main" : "");
        EXPECT_EQ(MarkersOf(html), c.markers) << context;
        // DBEGIN must follow the body tag's line directly. For mode 0 only the body line itself is
        // looked for; that no DBEGIN comes anywhere is already settled by the marker list.
        EXPECT_NE(html.find("<body>\r\n" + std::string(c.mode != 0 ? "<!--M:DBEGIN-->" : "")),
                  std::string::npos)
            << context;
        const std::string end = "<!--M:DENDMAIN-->\r\n<!--M:DEND-->\r\n</body>\r\n";
        // Only pages that carry DEND have this ending; the others close the body without these two
        // markers.
        if (c.markers.back() == "DEND") {
            EXPECT_EQ(html.substr(html.size() - end.size()), end) << context;
        }
        // The product name is set in every case, yet only the main window takes it as its heading;
        // the others keep their own name.
        EXPECT_NE(html.find(c.mainWindow ? "<h1>Product X</h1>" : "<h1>Kestrawin</h1>"), std::string::npos)
            << context;
    }
}

// The list of used control types walks the type map's buckets in turn (names in order within
// one), not the names in alphabetical order.
TEST_F(Documentation, UsedControlTypesAreListedInTheTypeMapsOrder) {
    YControl* window = MakeStyledWindow("Kinds", {420, 320});
    window->SetControlType(YControl::kWindow);
    window->SetHelpText("<name>Kinds</name> shows every kind.");
    auto* stack = new YStackLayout(window, YStackLayout::kVertical);
    YVector2 vector{};
    YControl* controls[] = {
        new YProgressBar(window, YString("bar"), 0.0, 100.0),
        new YVectorEditor(window, YString("vector"), YBinding<YVector2>::To(vector)),
        new YZoomer(window, YString("zoom"), YZoomer::kHorizontal, 0.0, 1.0, YZoomer::kAllButtons, 1e-8),
        new YEdit(window, YString("edit"), YString("text"), false),
    };
    // The controls share one help text, so only the headings of the list can tell their types
    // apart. The minimum size gives each of them an area in the stack.
    for (YControl* control : controls) {
        control->SetHelpText("<name>One</name> does its part.");
        control->minClientSize = {100, 40};
        stack->AddChild(control);
    }
    Open(window);
    const std::string html = Read(::Narrow(WriteDocumentationIndex(*window)));
    // The positions are collected in the expected order, so a sorted list means that the page has
    // the same order. By the alphabet Progress-bar would come second, not last.
    std::vector<size_t> at;
    for (const char* type : {"Edit", "Zoomer", "Vector editor", "Progress-bar"}) {
        at.push_back(html.find("<h3>" + std::string(type) + "</h3>"));
        // Checked before sorting, because a type that is missing at the end would give npos and
        // still count as sorted.
        ASSERT_NE(at.back(), std::string::npos) << type << "\n" << html;
    }
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << html;
}

TEST_F(Documentation, PicturesReadBackAsTheWindowsSoftwarePaint) {
    YControl* window = MakeTree();
    WriteDocumentationIndex(*window);
    // Painted after the page was written, from the window in the same state, so each saved picture
    // must equal the matching part of this painting.
    YBitmap painted;
    PaintWindowPicture(*window, painted);
    const fs::path images = temp / "Documentation" / "HTML" / "Kestrawin" / "images";
    YControl* panel = window->FindChild(YString("Filter"));
    const YRect r = panel->GetRectInWindow();
    // The file name is built from the control's identifier path, not from its help title.
    const fs::path file = images / (::Narrow(panel->GetIdentifierPath()) + ".png");
    ASSERT_TRUE(fs::exists(file)) << file;
    YBitmap shot;
    shot.LoadFromFile(YString::FromCString(file.c_str()));
    // The rectangle's right and bottom edges belong to the control, hence the + 1: from 10 to 19
    // are 10 pixels.
    ASSERT_EQ(shot.GetWidth(), r.right - r.left + 1);
    ASSERT_EQ(shot.GetHeight(), r.bottom - r.top + 1);
    // Differing pixels are counted and checked once, so a mismatch gives a single number instead
    // of one failure per pixel. The mask leaves out the alpha byte and compares colours only. The
    // control's rectangle shifts the picture's coordinates into those of the whole window.
    int32_t different = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            different += (shot.PixelAt(x, y).ToArgb() & 0xFFFFFF) !=
                         (painted.PixelAt(x + r.left, y + r.top).ToArgb() & 0xFFFFFF);
    EXPECT_EQ(different, 0);
    // The window's own picture isn't cut to a client area or a child; it has the size of the whole
    // painting.
    YBitmap windowShot;
    windowShot.LoadFromFile(YString::FromCString((images / (::Narrow(window->GetIdentifierPath()) + ".png")).c_str()));
    EXPECT_EQ(windowShot.GetSize(), painted.GetSize());
}

TEST_F(Documentation, TheImagesFolderIsEmptiedOfPicturesWithoutFollowingLinks) {
    YControl* window = MakeTree();
    const fs::path pageFolder = temp / "Documentation" / "HTML" / "Kestrawin";
    const fs::path images = pageFolder / "images";
    // The folder is filled before the first run, so the run meets files that it didn't write
    // itself.
    fs::create_directories(images);
    std::ofstream(images / "old.png") << "x";
    std::ofstream(images / "keep.txt") << "x";
    const fs::path outside = temp / "outside";
    fs::create_directories(outside);
    std::ofstream(outside / "precious.png") << "x";
    fs::create_symlink(outside / "precious.png", images / "link.png");
    WriteDocumentationIndex(*window);
    EXPECT_FALSE(fs::exists(images / "old.png"));
    // Asks about the link itself, since exists would follow it to the file outside. The link has
    // to go, but its target has to stay.
    EXPECT_FALSE(fs::is_symlink(images / "link.png"));
    // Only pictures are cleared away; another kind of file in the same folder is left alone.
    EXPECT_TRUE(fs::exists(images / "keep.txt"));
    EXPECT_TRUE(fs::exists(outside / "precious.png"));

    // A link at the folder's place is replaced by a folder; what it pointed to stays.
    fs::remove_all(images);
    fs::create_symlink(outside, images);
    WriteDocumentationIndex(*window);
    // The run must not clear or fill the folder behind the link, so it puts a real one in its
    // place. The picture outside would be lost if the link were followed.
    EXPECT_FALSE(fs::is_symlink(images));
    EXPECT_TRUE(fs::exists(outside / "precious.png"));
}

TEST_F(Documentation, ThePdfHoldsTheSectionTitlesInOrderAndFailuresAreReported) {
    // Both tools come from the system, so the test is skipped where they aren't installed.
    if (!fs::exists("/usr/bin/wkhtmltopdf") || !fs::exists("/usr/bin/pdftotext"))
        GTEST_SKIP() << "wkhtmltopdf or poppler-utils missing";
    YControl* window = MakeTree();
    const YString page = WriteDocumentationIndex(*window);
    const fs::path pdf = temp / "Documentation" / "Kestrawin.pdf";
    // A file that is no PDF lies at the target, so text can only be read back if the conversion
    // replaced it.
    std::ofstream(pdf) << "an old PDF";
    ConvertDocumentationToPdf(page, YString::FromCString(pdf.c_str()));
    // The lone "-" makes pdftotext write to standard output, where Shell picks it up.
    const std::string text = Shell("pdftotext '" + pdf.string() + "' - 2>/dev/null");
    // Each search finds the first occurrence, so the order checks compare where the titles first
    // appear.
    const size_t a = text.find("Kestrawin"), b = text.find("Filter"), c = text.find("Used controls");
    ASSERT_NE(a, std::string::npos) << text;
    ASSERT_NE(b, std::string::npos) << text;
    ASSERT_NE(c, std::string::npos) << text;
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_NE(text.find("<script>alert(1)</script>"), std::string::npos) << "the help's text is shown as text";
    // Rendering the first page shows that the PDF can be drawn and not only searched. The tool
    // pads the page number to the digits of the page count, so ten pages or more give
    // "page-01.png" and fewer give "page-1.png".
    const fs::path first = temp / "page";
    Shell("pdftoppm -f 1 -l 1 -r 30 -png '" + pdf.string() + "' '" + first.string() + "' 2>/dev/null");
    EXPECT_TRUE(fs::exists(temp / "page-1.png") || fs::exists(temp / "page-01.png"));

    // A converter that fails, one that hangs and one that cannot be started: reported, and the old
    // PDF is gone.
    const fs::path failing = temp / "failing.sh", hanging = temp / "hanging.sh";
    // The unnamed stream is closed at the end of the statement, so the script is complete on disk
    // before it is made executable and run.
    std::ofstream(failing) << "#!/bin/sh\nexit 3\n";
    // With exec the sleep takes over the shell's process, so the converter that was started is
    // itself the one that hangs.
    std::ofstream(hanging) << "#!/bin/sh\nexec sleep 30\n";
    fs::permissions(failing, fs::perms::owner_all);
    fs::permissions(hanging, fs::perms::owner_all);
    // Each converter is paired with a word its message must contain: exit status 3, a sleep of 30
    // seconds against a limit of 300 ms, a path with no file, and a bare name without a folder,
    // which is refused even where that program is installed.
    for (const auto& [converter, reason] : {std::pair{failing.string(), "failed"}, {hanging.string(), "in time"},
                                          {(temp / "missing").string(), "started"}, {std::string("wkhtmltopdf"), "absolute"}}) {
        YDocumentationSettings settings = GetDocumentationSettings();
        settings.converter = YString::FromCString(converter.c_str());
        settings.converterTimeLimitMs = 300;
        SetDocumentationSettings(settings);
        // Written anew for each converter, otherwise the check that the old PDF is gone would mean
        // nothing after the first round.
        std::ofstream(pdf) << "an old PDF";
        try {
            ConvertDocumentationToPdf(page, YString::FromCString(pdf.c_str()));
            // Reached only when no exception came; it records the failure and lets the loop go on
            // to the next converter.
            ADD_FAILURE() << converter << " reported success";
        } catch (const YException& e) {
            EXPECT_NE(::Narrow(e.GetMessage()).find(reason), std::string::npos) << ::Narrow(e.GetMessage());
        }
        EXPECT_FALSE(fs::exists(pdf)) << converter;
    }
}

TEST_F(Documentation, TheCommandMakesThePdfBesideThePagesAndReportsAFailedConversion) {
    if (!fs::exists("/usr/bin/wkhtmltopdf")) GTEST_SKIP() << "wkhtmltopdf missing";
    // The PDF would be opened in the user's viewer: a program that does nothing stands in.
    setenv("KW_OPENER", "/bin/true", 1);
    // Takes the message boxes in place of the user while the scope lives, so the test can count
    // them and read their text.
    YScriptedDialogPresenter boxes;
    YDialogPresenterScope scope(boxes);
    YControl* window = MakeTree();
    EXPECT_EQ(::Narrow(GenerateDocumentation(*window)), (temp / "Documentation" / "Kestrawin.pdf").string());
    EXPECT_TRUE(fs::exists(temp / "Documentation" / "Kestrawin.pdf"));
    // A successful run shows no box at all.
    EXPECT_TRUE(boxes.GetRequests().empty());

    YDocumentationSettings settings = GetDocumentationSettings();
    settings.mode = 2;
    // This program only exits with a failure status, so the pages are written but the conversion
    // can't succeed.
    settings.converter = "/bin/false";
    SetDocumentationSettings(settings);
    // Unlike ConvertDocumentationToPdf, which throws, the command itself catches the failure: it
    // shows one error box and returns an empty path.
    EXPECT_TRUE(GenerateDocumentation(*window).IsEmpty());
    ASSERT_EQ(boxes.GetRequests().size(), 1u);
    EXPECT_EQ(boxes.GetRequests()[0].kind, YDialogKind::Error);
    EXPECT_NE(::Narrow(boxes.GetRequests()[0].message).find("Could not convert the documentation to PDF"), std::string::npos);
    // Mode 2 has a PDF name of its own, with "_intro" added, so the PDF of the first run doesn't
    // get in the way of this check.
    EXPECT_FALSE(fs::exists(temp / "Documentation" / "Kestrawin_intro.pdf"));
    // Mode 2 leaves the list of used controls out.
    EXPECT_EQ(Read(temp / "Documentation" / "HTML" / "Kestrawin" / "index.htm").find("Used controls"), std::string::npos);
    unsetenv("KW_OPENER");
}

TEST_F(Documentation, AWindowScreenshotTakesTheNextFreeNumberAndShowsTheWindow) {
    kwtest::SandboxRoot("dialogwindows");
    YControl* window = MakeTree();
    const fs::path folder =
        fs::path(::Narrow(YModule::GetDataPath_File_User(YString("SCREENSHOTS"), false))) / "Kestrawin";
    // Pictures left by an earlier run would shift the next free number, so the folder starts
    // empty.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Numbers 00 to 04 are taken, which leaves 05 as the first free one. The number is written
    // with two digits.
    for (const char* taken : {"Kestrawin00.png", "Kestrawin01.png", "Kestrawin02.png", "Kestrawin03.png", "Kestrawin04.png"})
        std::ofstream(folder / taken) << "x";
    // The call names the edit, a control two levels down, but the picture must show the window
    // that holds it, as the size check below proves.
    const YString path = SaveWindowScreenshot(*window->FindChild(YString("Cutoff")), "Tovarine Kestrawin");
    // The busy cursor of the run is off again afterwards.
    EXPECT_EQ(windows->GetForcedCursor(), -1);
    EXPECT_EQ(::Narrow(path), (folder / "Kestrawin05.png").string());
    YBitmap shot, painted;
    shot.LoadFromFile(path);
    PaintWindowPicture(*window, painted);
    EXPECT_EQ(shot.GetSize(), painted.GetSize());
    fs::remove_all(folder);
}

TEST_F(Documentation, AnUnframedPanelWithHelpGetsAContainerSection) {
    YControl* window = MakeStyledWindow("Tovarine Kestrawin", {420, 260});
    window->SetControlType(YControl::kWindow);
    window->SetHelpText("<name>Kestrawin</name> installs the plug-ins.");
    auto* group = new YPanel(window, YString("Group"), false);
    group->SetHelpText("<name>Group</name> holds the tone controls.");
    window->SetClientControl(group);
    Open(window);
    WriteDocumentationIndex(*window);
    const std::string html = Read(temp / "Documentation" / "HTML" / "Kestrawin" / "index.htm");
    // The section starts just as a framed panel's does, so the frame makes no difference to it.
    // The exact line breaks are part of the check.
    EXPECT_NE(html.find("\n\n\n<div class=\"container2\">\n<h2>Group</h2>\n<div align=\"center\"><img "
                        "class=\"mainscreenshot\" "),
              std::string::npos)
        << html;
}

TEST_F(Documentation, CaptionButtonsWithHelpGetSectionsOfTheirOwn) {
    YControl* window = MakeTree();
    // The buttons below join a window that is already open, so its caption has to be laid out
    // again before the page is written.
    window->SetCaption("Kestrawin", 2);
    auto* presets = new YCaptionButton(YString("Presets"), YSharedText(YString("P"), 24), false);
    presets->helpText = YString("<name>Presets</name> opens the <value>presets</value>.");
    window->AddCaptionButton(presets);
    // Without a help text a button leaves no trace in the page, not even its name.
    auto* silent = new YCaptionButton(YString("Quiet"), YSharedText(YString("Q"), 24), false);
    window->AddCaptionButton(silent);
    window->Relayout();
    Pump();
    WriteDocumentationIndex(*window);
    const std::string html = Read(temp / "Documentation" / "HTML" / "Kestrawin" / "index.htm");
    const size_t section = html.find("Presets</h6>\n<p>\n<span class=\"name\">Presets</span> opens the <span "
                                     "class=\"value\">presets</span>.\n</p>");
    EXPECT_NE(section, std::string::npos) << html;
    EXPECT_EQ(html.find("Quiet"), std::string::npos);
}

namespace {
// Notes the windows in the order in which the generator announces them. The cast holds because the
// event it is connected to is raised with a control as its sender.
struct DocumentedWindows : YEventTarget {
    void On(YNotifyEventArgs& args) { senders.push_back(static_cast<YControl*>(args.sender)); }
    std::vector<YControl*> senders;
};
} // namespace

TEST_F(Documentation, ClickedCaptionButtonsDocumentTheWindowsTheyOpen) {
    YControl* window = MakeTree();
    window->SetCaption("Kestrawin", 2);
    // Made beforehand but opened only by the click, so its section can get into the page only
    // through the button's handler.
    YControl* colours = MakeStyledWindow("Colours", {200, 120});
    colours->SetControlType(YControl::kWindow);
    colours->SetHelpText("<name>Colours</name> sets the colours of the style.");
    auto* open = new YCaptionButton(YString("Colours"), YSharedText(YString("C"), 24), false);
    open->helpText = YString("<name>Colour settings</name> opens the colour window.");
    // During a documentation run the generator clicks the caption buttons itself. The handler asks
    // for the run at hand and writes the opened window into the same page; on an ordinary click
    // the context is null and nothing happens.
    open->events[0].Add([&](YControl&) {
        if (YDocumentationContext* context = GetClickingDocumentation()) {
            Open(colours);
            colours->DocumentAsSubWindow(*context, YString(), 1);
        }
    });
    // This button has no help text, yet it must still be clicked, and exactly once.
    int32_t quietClicks = 0;
    auto* quiet = new YCaptionButton(YString("Quiet"), YSharedText(YString("Q"), 24), false);
    quiet->events[0].Add([&](YControl&) { ++quietClicks; });
    window->AddCaptionButton(open);
    window->AddCaptionButton(quiet);
    window->Relayout();
    Pump();
    // A control left out of the documentation gets no section of its own.
    window->FindChild(YString("Cutoff"))->documented = false;
    DocumentedWindows documented;
    windows->documentWindowEvent.Connect<&DocumentedWindows::On>(&documented);

    WriteDocumentationIndex(*window);
    const std::string html = Read(temp / "Documentation" / "HTML" / "Kestrawin" / "index.htm");
    const size_t button = html.find("Colour settings</h6>");
    const size_t sub = html.find("<div class=\"subwindow\">");
    ASSERT_NE(button, std::string::npos) << html;
    ASSERT_NE(sub, std::string::npos) << html;
    // The opened window's part comes after the section of the button that opened it.
    EXPECT_LT(button, sub);
    // The search starts at the subwindow, so the text counts only if it stands after that point.
    EXPECT_NE(html.find("sets the colours of the style.", sub), std::string::npos) << html;
    EXPECT_EQ(html.find("Cut-off"), std::string::npos) << html;
    EXPECT_EQ(quietClicks, 1);
    // Each window is announced once, the documented one before the window it opens.
    EXPECT_EQ(documented.senders, (std::vector<YControl*>{window, colours}));
    // Outside a documentation run a click has no run at hand.
    EXPECT_EQ(GetClickingDocumentation(), nullptr);
}

TEST_F(Documentation, ACaptionButtonWithoutABarButtonIsPicturedByItsIcon) {
    YControl* window = MakeTree();
    // The button is never added to the window, so the window's painting holds no place to cut its
    // picture from and the icon has to serve.
    YCaptionButton button(YString("Zoom"), YSharedText(YString("Zoom"), 24), false);
    YBitmap picture({40, 40});
    YMemoryStream page;
    YDocumentationContext none(page, YString::FromCString(temp.c_str()), 1);
    // Without a window picture in the context nothing is saved and the attributes stay empty.
    EXPECT_EQ(::Narrow(SaveCaptionButtonImage(*window, button, none, YString())), "");
    none.windowPicture = &picture;
    const std::string attributes = ::Narrow(SaveCaptionButtonImage(*window, button, none, YString()));
    // The name is the window's identifier path and the button's name, joined by an underscore.
    const std::string file = ::Narrow(window->GetIdentifierPath()) + "_Zoom.png";
    EXPECT_EQ(attributes, " src=\"images/" + file + "\" ");
    YBitmap shot;
    // The file lies in the context's folder itself; "images/" in the attributes is how the page
    // refers to that folder, not a folder added below it.
    shot.LoadFromFile(YString::FromCString((temp / file).c_str()));
    EXPECT_GT(shot.GetWidth(), 0);
}

// A picture's file name joins the names of the control and its ancestors, each cut to 56
// characters: a long name in the middle keeps the names after it.
TEST_F(Documentation, PictureNamesCutEachLongNameOfThePathOnItsOwn) {
    YControl* window = MakeStyledWindow("W", {200, 100});
    // 60 characters are cut to 56. A cut of the joined name would lose "Cutoff" at its end, and
    // with it what tells the pictures of the panel's children apart.
    const std::string longName(60, 'p');
    auto* panel = new YPanel(window, YString::FromCString(longName.c_str()), true);
    window->SetClientControl(panel);
    auto* edit = new YEdit(panel, YString("Cutoff"), YString("1"), false);
    panel->SetClientControl(edit);
    Open(window);
    // A blank picture of the window's size is enough, as only the file name is checked.
    YBitmap picture(window->GetSize().width, window->GetSize().height);
    YMemoryStream page;
    YDocumentationContext context(page, YString::FromCString(temp.c_str()), 1);
    context.windowPicture = &picture;
    const std::string attributes = ::Narrow(SaveControlImage(*edit, context, YString()));
    // Compared only up to the extension, because the attributes after it don't matter here.
    EXPECT_EQ(attributes.substr(0, attributes.find(".png")),
              " src=\"images/W_" + longName.substr(0, 56) + "_Cutoff")
        << attributes;
}

// Controls that describe their kind give it to the pages through their own help writer.
TEST(ControlHelp, ZoomersProgressBarsAndVectorEditorsNameTheirKind) {
    YControl parent(nullptr, YString("p"));
    YVector2 vector{};
    const std::pair<YControl*, const char*> cases[] = {
        {new YZoomer(&parent, YString("z"), YZoomer::kHorizontal, 0.0, 1.0, YZoomer::kAllButtons, 1e-8), "Zoomer"},
        {new YProgressBar(&parent, YString("b"), 0.0, 100.0), "Progress-bar"},
        {new YVectorEditor(&parent, YString("v"), YBinding<YVector2>::To(vector)), "Vector editor"},
    };
    // The controls hang on a bare parent and no window is opened, so collecting the help doesn't
    // depend on a layout or a painting.
    for (const auto& [control, kind] : cases) {
        control->SetHelpText("<name>Own</name> help.");
        YXMLItem help(YString("help"));
        CollectControlHelp(*control, help);
        YString text;
        help.GetAttributeText(text, YHashedString("controlname"), YString());
        EXPECT_EQ(::Narrow(text), kind);
        help.GetAttributeText(text, YHashedString("info"), YString());
        // The control's own help is stored with its markup as it stands; turning it into HTML is a
        // later step.
        EXPECT_EQ(::Narrow(text), "<name>Own</name> help.") << kind;
    }
}

namespace {

// A control without its own section whose documentation hook changes what a later sibling shows.
class YRetitlingPanel : public YPanel {
public:
    explicit YRetitlingPanel(YControl* parent) : YPanel(parent, YString("Retitler"), false) { documented = false; }
    void AddDocumentation(YDocumentationContext&) override { later->SetText(YString("WWWWWWWWWWWWWWWW")); }

    YEdit* later = nullptr;
};

} // namespace

TEST_F(Documentation, ChildrenDocumentedLaterArePicturedAsTheWindowShowsThemThen) {
    YControl* window = MakeStyledWindow("Retitle", {420, 200});
    window->SetControlType(YControl::kWindow);
    window->SetHelpText("<name>Retitle</name> changes a text while documented.");
    auto* stack = new YStackLayout(window, YStackLayout::kVertical);
    auto* retitler = new YRetitlingPanel(window);
    // Starts with a single narrow letter, so the sixteen wide ones set by the hook change many
    // pixels of its picture.
    auto* later = new YEdit(window, YString("Later"), YString("i"), false);
    later->SetHelpText("<name>Later</name> shows the changed text.");
    retitler->later = later;
    retitler->minClientSize = {100, 40};
    later->minClientSize = {200, 40};
    // The retitler goes in first, so its hook runs before the edit is pictured.
    stack->AddChild(retitler);
    stack->AddChild(later);
    Open(window);
    WriteDocumentationIndex(*window);
    YBitmap painted;
    // Painted after the run, so it shows the changed text. A picture cut from a painting made
    // before the hook ran would still show "i" and differ here.
    PaintWindowPicture(*window, painted);
    const fs::path file = temp / "Documentation" / "HTML" / "Retitle" / "images" /
                          (::Narrow(later->GetIdentifierPath()) + ".png");
    ASSERT_TRUE(fs::exists(file)) << file;
    YBitmap shot;
    shot.LoadFromFile(YString::FromCString(file.c_str()));
    const YRect r = later->GetRectInWindow();
    ASSERT_EQ(shot.GetWidth(), r.right - r.left + 1);
    int32_t different = 0;
    for (int32_t y = 0; y < shot.GetHeight(); ++y)
        for (int32_t x = 0; x < shot.GetWidth(); ++x)
            different += (shot.PixelAt(x, y).ToArgb() & 0xFFFFFF) !=
                         (painted.PixelAt(x + r.left, y + r.top).ToArgb() & 0xFFFFFF);
    EXPECT_EQ(different, 0);
}
