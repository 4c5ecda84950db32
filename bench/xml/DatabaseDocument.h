#pragma once

// The document the XML benchmarks load and save: a product database of the kind the server sends
// and the installer keeps, generated from a fixed seed so every run measures the same bytes.

#include "xml/YXMLItem.h"

#include <cstdint>
#include <memory>
#include <string>

namespace xml_bench {

// One generated database in its two forms: the XML text (indented, as the document writer lays it
// out, entities escaped) and the item tree it stands for, every value a text as the XML text
// reader gives it.
struct DatabaseDocument {
    std::string text;
    std::unique_ptr<YXMLItem> tree;
    int64_t products = 0;
    int64_t items = 0; // elements, the root included
    int64_t attributes = 0;
};

// Products are added until the text holds at least targetBytes.
DatabaseDocument MakeDatabaseDocument(int64_t targetBytes);

} // namespace xml_bench
