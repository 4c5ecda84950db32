#pragma once

// Host folders of the delivery tests and the fixtures of content packs: every special folder of
// this process points into one temporary root, set before anything resolves them.

#include "DeliveryTestSupport.h"

#include <functional>
#include <string>

class YXMLItem;

namespace packtest {

const fs::path& HostRoot();
// <root>/home/.local/share/Tovarine, <root>/var/lib/Tovarine, <root>/Samples beside <root>/opt.
std::string UserData(const std::string& relative = {});
std::string CommonData(const std::string& relative = {});

// A pack whose definition is the XML text; "file" items carry their bytes in "content" (flags 1
// compresses the files).
void WritePack(const std::string& path, const std::string& definitionXml, int32_t flags = 0);
// Rewrites the definition of an existing pack, keeping its packed bytes, so a test can declare
// what the writer would not (a path outside, a size that does not match).
void RewritePackDefinition(const std::string& path, const std::function<void(YXMLItem&)>& change);

// The lower-case MD5 of a file, by md5sum.
std::string Md5Hex(const std::string& path);
// The first lines of the security info of a file (digest, size), written beside it as "<file>.md5".
void WriteSecurityInfo(const std::string& path);

// Lists every file under the folder, relative, sorted, joined with ",".
std::string ListFiles(const std::string& folder);

} // namespace packtest
