/*
 * Turns XML text into the files an installer reads: document files, packages and a whole download
 * tree. For a package the text is parsed, FixtureOpener takes the file bytes or source paths out
 * of the items, and the library writer then gets the same document together with the opener.
 * WriteServerFolder builds on the two single-file writers. Strings are UTF-8 on the outside and
 * are converted to YString where the system's classes need them.
 */
#include "support/InstallerFixtures.h"

#include "core/codecs/YUTF8.h"
#include "core/streams/YMemoryStream.h"
#include "core/text/YString.h"
#include "resources/YLargeResourceLibrary.h"
#include "system/streams/YFileStream.h"
#include "xml/YXMLDocument.h"
#include "xml/YXMLItem.h"

#include <filesystem>
#include <map>

namespace kwtest {

namespace {

// Serves each "file" item's bytes from what the fixture took out of the document.
class FixtureOpener : public YPackFileOpener {
public:
    // Looks the item up by its address, so the writer must be given the very document that Collect
    // walked, with its items still in place. An item that Collect did not take gets null.
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        if (auto found = m_contents.find(&item); found != m_contents.end()) {
            auto stream = std::make_unique<YMemoryStream>();
            if (!found->second.empty())
                stream->Write(found->second.data(), static_cast<int64_t>(found->second.size()));
            // Writing leaves the position at the end; without the rewind a reader would find no
            // bytes.
            stream->Seek(0, YStream::kFromStart);
            return stream;
        }
        if (auto found = m_sources.find(&item); found != m_sources.end())
            return std::make_unique<YFileStream>(FromUtf8(found->second), YFileStream::kRead);
        return nullptr;
    }

    // Walks the whole tree without recursion, so that deep fixtures build too.
    void Collect(YXMLItem& root) {
        // Goes to the first child, else to the next sibling, else up to the nearest ancestor that
        // has one. In <a><b><c/></b><d/></a> with root a it visits b, c and d: from c it climbs to
        // b, whose next is d. Climbing to the root ends the walk, so the root's own siblings are
        // not entered and the root itself is not taken.
        for (YXMLItem* sub = root.GetFirstSubItem(); sub;) {
            if (sub->GetName().CompareNoCase("file") == 0) Take(*sub);
            if (sub->GetFirstSubItem()) {
                sub = sub->GetFirstSubItem();
                continue;
            }
            while (sub != &root && !sub->GetNext()) sub = sub->GetParent();
            sub = sub == &root ? nullptr : sub->GetNext();
        }
    }

    void Take(YXMLItem& file) {
        // GetCachedAttribute relies on the HasAttribute call just before it, so no other lookup
        // may come between them, and the text must be read before the attribute is removed. When
        // an item has both attributes, content is used.
        if (file.HasAttribute("content")) {
            m_contents[&file] = ToUtf8(file.GetCachedAttribute().ToText());
            file.RemoveAttribute("content");
        } else if (file.HasAttribute("srcpath")) {
            m_sources[&file] = ToUtf8(file.GetCachedAttribute().ToText());
            file.RemoveAttribute("srcpath");
        } else {
            // A file item with neither attribute becomes an empty file, as OpenSource then finds
            // an entry for it.
            m_contents[&file] = std::string();
        }
    }

private:
    std::map<YXMLItem*, std::string> m_contents;
    std::map<YXMLItem*, std::string> m_sources;
};

} // namespace

std::string ToUtf8(const YString& text) {
    const YBuffer bytes = EncodeUTF8(text, false);
    // The data pointer can be null, and a std::string must not be built from a null pointer.
    return bytes.GetData() ? std::string(reinterpret_cast<const char*>(bytes.GetData()), bytes.GetSize())
                           : std::string();
}

YString FromUtf8(const std::string& text) {
    return DecodeUTF8(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()));
}

void ParseXML(const std::string& xml, YXMLItem& out) {
    YMemoryStream stream;
    stream.Write(xml.data(), static_cast<int64_t>(xml.size()));
    stream.Seek(0, YStream::kFromStart);
    out.LoadFromText(stream);
}

void WriteXMLFile(const std::string& path, const std::string& xml) {
    YXMLItem document;
    // Parsing first means that malformed text throws before the output file is touched.
    ParseXML(xml, document);
    SaveXMLTextFile(document, FromUtf8(path), false);
}

void WritePackage(const std::string& packagePath, const std::string& componentsXml, int32_t flags) {
    YXMLItem document;
    ParseXML(componentsXml, document);
    FixtureOpener opener;
    // Must run before Write, or the content and srcpath attributes would be stored in the package
    // and the opener would have nothing to serve.
    opener.Collect(document);
    std::filesystem::create_directories(std::filesystem::path(packagePath).parent_path());
    YFileStream target(FromUtf8(packagePath), YFileStream::kWrite | YFileStream::kCreate);
    YLargeResourceLibrary::Write(YString(), document, target, opener, flags);
}

std::string ExampleInstallerDefinitionXml() {
    return R"(<installer>
  <directory id="presets" default="{userdocuments}/Tovarine/Presets" defaultprefix="{userdocuments}"/>
  <files path="VIDErazave/binx64" name="Kernel" flags="global" archmax="AVX2"/>
  <files path="VIDErazave/binx64avx2" name="Kernel" flags="global" archmin="AVX2"/>
  <files path="Presets/Bass Synth" name="Bass Synth presets" flags="Bass Synth"/>
  <files path="x/VIDERAZAVE/y" name="Shared data" flags="global"/>
  <plugin name="Bass Synth" flags="Bass Synth"/>
  <plugin name="Drum Kit" flags="Drum Kit" minkernel="17.02.00"/>
</installer>
)";
}

std::string ExampleDatabaseXml(const std::string& version) {
    std::string xml = "<database>\n";
    // These are the paths of the example definition with each slash turned into an underscore and
    // spaces kept: "Presets/Bass Synth" becomes "Presets_Bass Synth". A path changed there must be
    // changed here too.
    for (const char* name : {"VIDErazave_binx64", "VIDErazave_binx64avx2", "Presets_Bass Synth", "x_VIDERAZAVE_y"})
        xml += std::string("  <packages name=\"") + name + "\"><v version=\"" + version +
               "\" size=\"1000\" time=\"2024-03-01 12:00:00\"/></packages>\n";
    return xml + "</database>\n";
}

void WriteServerFolder(const std::string& root, const std::string& definitionFileName,
                       const std::string& definitionXml, const std::string& databaseXml,
                       const std::vector<ServerPackage>& packages) {
    const std::filesystem::path download = std::filesystem::path(root) / "download";
    std::filesystem::create_directories(download);
    WriteXMLFile((download / definitionFileName).string(), definitionXml);
    WriteXMLFile((download / "YINSTALLERDATABASE.xml").string(), databaseXml);
    for (const ServerPackage& package : packages) {
        // With fullPath "PKG/VIDErazave/binx64", name "VIDErazave_binx64" and version "17.03.01"
        // the file is download/PKG/VIDErazave/binx64/VIDErazave_binx64_17.03.01.pkgm. WritePackage
        // creates the folders.
        const std::filesystem::path path =
            download / package.fullPath / (package.name + "_" + package.version + ".pkgm");
        WritePackage(path.string(), package.componentsXml, package.flags);
    }
}

} // namespace kwtest
