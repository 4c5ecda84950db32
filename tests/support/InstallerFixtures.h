#pragma once

// Generated installer fixtures: installer definitions, package databases and packages (large
// resource libraries whose definition is the package's components document), written with the
// system's own writers. The tests build everything they install from these; the same functions
// build a server folder (download tree) for a local run.

#include <cstdint>
#include <string>
#include <vector>

class YString;
class YXMLItem;

namespace kwtest {

std::string ToUtf8(const YString& text);
YString FromUtf8(const std::string& text);

// Parses XML text into the item (throws YException on malformed text).
void ParseXML(const std::string& xml, YXMLItem& out);
// Writes the XML text as a document file (uncompressed XML text).
void WriteXMLFile(const std::string& path, const std::string& xml);

// Writes a package. The components document is XML text whose "file" items carry their bytes in
// a "content" attribute or name a file on disk in a "srcpath" attribute; both are taken out
// before the document is stored, and the library writer adds "filestart" and "filesize".
// flags: the large library's flags (1 compresses the files).
void WritePackage(const std::string& packagePath, const std::string& componentsXml, int32_t flags = 0);

// The installer definition of the example: a binary package for x64 ("VIDErazave/binx64", a
// "Kernel" variant up to AVX2 and one from AVX2 on), a preset package with a space in its name
// ("Presets/Bass Synth") and a path renamed to "x_VIDERAZAVE_y", plus two plug-ins.
std::string ExampleInstallerDefinitionXml();
// A package database offering each example package one stable version.
std::string ExampleDatabaseXml(const std::string& version = "17.03.01");

// One package of a server folder.
struct ServerPackage {
    std::string fullPath;      // "PKG/VIDErazave/binx64"
    std::string name;          // "VIDErazave_binx64"
    std::string version;       // "17.03.01"
    std::string componentsXml; // as for WritePackage
    int32_t flags = 1;
};

// Writes <root>/download/<definition file>, <root>/download/YINSTALLERDATABASE.xml and every
// package at <root>/download/<fullPath>/<name>_<version>.pkgm, the addresses the installer asks.
void WriteServerFolder(const std::string& root, const std::string& definitionFileName,
                       const std::string& definitionXml, const std::string& databaseXml,
                       const std::vector<ServerPackage>& packages);

} // namespace kwtest
