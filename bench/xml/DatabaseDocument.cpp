/*
 * Generates a catalogue of products as XML text and, in the same pass, as the item tree that text
 * stands for. MakeDatabaseDocument writes the root and adds whole products until the text is big
 * enough. Each product draws its contents from one random generator and hands them to a builder,
 * which appends escaped markup to the text and stores the plain value in the current tree item.
 * Because both forms come from the same calls, they agree only while each element is opened, given
 * its attributes, ended and closed in document order.
 */
#include "DatabaseDocument.h"

#include "core/codecs/YUTF8.h"
#include "core/values/YVariant.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace xml_bench {
namespace {

// A small fixed-seed generator (xorshift64*), so the document never depends on the library's
// random state or on the platform.
class Dice {
public:
    // The shifts alone advance the state; the multiplication only scrambles the returned number. A
    // state of zero would stay zero forever, so the seed must not be zero.
    uint64_t Next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1DULL;
    }
    // Takes the upper 32 bits and reduces them to 0 up to bound - 1, so bound must not be zero.
    // Below(9) gives 0 to 8, which is why callers add 1 where zero is unwanted.
    uint32_t Below(uint32_t bound) { return static_cast<uint32_t>((Next() >> 32) % bound); }
    template <std::size_t N> const char* Pick(const std::array<const char*, N>& words) {
        return words[Below(static_cast<uint32_t>(N))];
    }

private:
    uint64_t m_state = 0x4B57584D4C424E43ULL;
};

// Vendor names carry every character the writer must escape, and text outside ASCII.
constexpr std::array<const char*, 12> kVendors = {
    "Northwind Audio",  "Smith & Sons Sound",         "O'Hara Instruments", "M\xC3\xBCller Klangwerk",
    "Blue <Line> Labs", "Studio \"Quiet\" Room",      "Arcadia DSP",        "Fernhollow Sound Works",
    "Lumen Acoustics",  "\xC3\x85kerlund Elektronik", "Kestrel Modular",    "Riverbank Tools"};
constexpr std::array<const char*, 10> kCategories = {"Reverb",      "Delay",   "Compressor", "Equalizer",
                                                     "Synthesizer", "Sampler", "Saturation", "Modulation",
                                                     "Metering",    "Utility"};
constexpr std::array<const char*, 16> kAdjectives = {
    "Vintage", "Crystal", "Analog", "Deep",  "Bright", "Warm",   "Glass", "Iron",
    "Velvet",  "Hollow",  "Solar",  "Lunar", "Golden", "Silent", "Wide",  "Dusty"};
constexpr std::array<const char*, 16> kNouns = {"Tape",    "Plate", "Spring", "Chamber", "Tube",  "Bus",
                                                "Console", "Drum",  "String", "Organ",   "Choir", "Pad",
                                                "Echo",    "Room",  "Valve",  "Bell"};
constexpr std::array<const char*, 24> kWords = {
    "the",      "signal", "gently",  "rich",       "stereo", "image",     "with",      "low",
    "latency",  "and",    "smooth",  "transients", "for",    "mixing",    "mastering", "sessions",
    "modelled", "on",     "classic", "hardware",   "every",  "parameter", "automates", "cleanly"};
constexpr std::array<const char*, 4> kFormats = {"VST3", "CLAP", "LV2", "Standalone"};

// The writer's escaping: the six entity characters become their references.
void AppendEscaped(std::string& out, std::string_view text) {
    // Works byte by byte: the bytes of a multi-byte UTF-8 character are all above 0x7F, match no
    // case and pass through unchanged.
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        // A raw line break inside an attribute would be read back as a space, so it is written as
        // a character reference.
        case '\n': out += "&#10;"; break;
        default: out += c;
        }
    }
}

std::string Hex(Dice& dice, int digits) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (int i = 0; i < digits; ++i) hex += kDigits[dice.Below(16)];
    return hex;
}

std::string Number(uint64_t value) { return std::to_string(value); }

// Builds the text and the tree side by side, one element at a time.
class DocumentBuilder {
public:
    explicit DocumentBuilder(DatabaseDocument& document) : m_document(document) {}

    // Makes the item the target of the following Attribute and Value calls and leaves the start
    // tag unfinished, so EndStart or EndEmpty must follow. The item must already bear the same
    // name, since only the text receives it here. Close does not return to the parent, so a
    // parent's attributes must be written before its first child is opened.
    void Open(YXMLItem& item, int depth, const char* name) {
        m_item = &item;
        m_document.text.append(static_cast<std::size_t>(depth), '\t');
        m_document.text += '<';
        m_document.text += name;
        ++m_document.items;
    }

    void Attribute(const char* name, const std::string& value) {
        m_document.text += ' ';
        m_document.text += name;
        m_document.text += "=\"";
        AppendEscaped(m_document.text, value);
        m_document.text += '"';
        YVariant variant;
        // The tree gets the unescaped value: "Smith & Sons Sound" is stored as it stands, while
        // the text holds "Smith &amp; Sons Sound".
        variant.SetText(
            DecodeUTF8(reinterpret_cast<const uint8_t*>(value.data()), static_cast<int64_t>(value.size())));
        m_item->SetAttribute(YHashedString(name), variant);
        ++m_document.attributes;
    }

    void EndEmpty() { m_document.text += "/>\n"; }
    void EndStart() { m_document.text += ">\n"; }
    void Close(int depth, const char* name) {
        m_document.text.append(static_cast<std::size_t>(depth), '\t');
        m_document.text += "</";
        m_document.text += name;
        m_document.text += ">\n";
    }

    // An ASCII value with single spaces, wrapped as the indented form wraps it: a line breaks at
    // the first space at least 60 characters into it.
    void Value(int depth, const std::string& value) {
        std::string escaped;
        AppendEscaped(escaped, value);
        for (std::size_t start = 0; start < escaped.size();) {
            m_document.text.append(static_cast<std::size_t>(depth + 1), '\t');
            // Wrapping measures the escaped text, and no reference contains a space, so a break
            // cannot split one. With 150 characters and a space at offset 63, the first line takes
            // offsets 0 to 62 and the next starts at 64. A remainder of 60 or fewer stays whole.
            const std::size_t space =
                escaped.size() - start <= 60 ? std::string::npos : escaped.find(' ', start + 60);
            const std::size_t end = space == std::string::npos ? escaped.size() : space;
            m_document.text.append(escaped, start, end - start);
            m_document.text += '\n';
            // Skips the space that the line break replaces; after the last piece this passes the
            // end and stops the loop.
            start = end + 1;
        }
        // The tree keeps the value in one piece, without the tabs and line breaks added to the
        // text.
        m_item->SetValueText(
            DecodeUTF8(reinterpret_cast<const uint8_t*>(value.data()), static_cast<int64_t>(value.size())));
    }

private:
    DatabaseDocument& m_document;
    YXMLItem* m_item = nullptr;
};

// Every draw advances the shared generator, so adding, removing or moving one changes all the
// products after it as well.
void AddProduct(DocumentBuilder& builder, YXMLItem& product, Dice& dice, int64_t index) {
    char id[16];
    // Pads to six digits, so index 42 becomes P000042; larger indexes simply grow longer.
    std::snprintf(id, sizeof(id), "P%06lld", static_cast<long long>(index));
    const std::string name =
        std::string(dice.Pick(kAdjectives)) + " " + dice.Pick(kNouns) + " " + Number(1 + dice.Below(9));
    builder.Open(product, 1, "Product");
    builder.Attribute("ID", id);
    builder.Attribute("Name", name);
    builder.Attribute("Vendor", dice.Pick(kVendors));
    builder.Attribute("Category", dice.Pick(kCategories));
    builder.Attribute("Version", Number(1 + dice.Below(9)) + "." + Number(dice.Below(20)) + "." +
                                     Number(dice.Below(200)));
    char date[16];
    // Days stop at 28 so that the date exists in every month.
    std::snprintf(date, sizeof(date), "%04u-%02u-%02u", 2005 + dice.Below(20), 1 + dice.Below(12),
                  1 + dice.Below(28));
    builder.Attribute("Released", date);
    builder.Attribute("Size", Number(100000 + dice.Below(900000000)));
    // Adding 10 keeps the fraction at two digits, from 10 to 99.
    builder.Attribute("Price", Number(dice.Below(400)) + "." + Number(10 + dice.Below(90)));
    builder.Attribute("MD5", Hex(dice, 32));
    builder.Attribute("Flags", Number(dice.Below(256)));
    builder.EndStart();

    // Every third product has a description long enough to wrap.
    if (index % 3 == 0) {
        YXMLItem& description = product.AppendSubItem("Description");
        builder.Open(description, 2, "Description");
        builder.EndStart();
        std::string text = name;
        // Appends 12 to 51 words, each after one space, which keeps to the single spacing that
        // Value expects.
        for (uint32_t words = 12 + dice.Below(40); words > 0; --words)
            text += std::string(" ") + dice.Pick(kWords);
        builder.Value(2, text);
        builder.Close(2, "Description");
    }
    for (uint32_t files = 1 + dice.Below(4); files > 0; --files) {
        YXMLItem& file = product.AppendSubItem("File");
        builder.Open(file, 2, "File");
        const char* format = dice.Pick(kFormats);
        builder.Attribute("Format", format);
        builder.Attribute("Path", std::string("Plugins/") + format + "/" + name + "." + Hex(dice, 4));
        builder.Attribute("Size", Number(1000 + dice.Below(90000000)));
        builder.Attribute("CRC", Hex(dice, 8));
        // A file has attributes only, so its tag closes itself and needs no Close.
        builder.EndEmpty();
    }
    builder.Close(1, "Product");
}

} // namespace

DatabaseDocument MakeDatabaseDocument(int64_t targetBytes) {
    DatabaseDocument document;
    // The spare room is for the last product, which may carry the text past the target, so the
    // large string need not be reallocated.
    document.text.reserve(static_cast<std::size_t>(targetBytes) + 4096);
    document.tree = std::make_unique<YXMLItem>();
    document.tree->SetName("Database");
    DocumentBuilder builder(document);
    Dice dice;

    document.text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    builder.Open(*document.tree, 0, "Database");
    builder.Attribute("Version", "3");
    builder.Attribute("Source", "catalogue");
    builder.EndStart();
    // The closing tag's 12 bytes, without the terminating null, count towards the target before
    // they are written.
    const std::size_t closing = sizeof("</Database>\n") - 1;
    // Only whole products are added, so the result may exceed the target by part of one. A target
    // no larger than the header and closing tag gives a database without products.
    while (static_cast<int64_t>(document.text.size() + closing) < targetBytes) {
        // The count before the increment serves as the index, so the first product is P000000 and
        // has a description.
        AddProduct(builder, document.tree->AppendSubItem("Product"), dice, document.products);
        ++document.products;
    }
    builder.Close(0, "Database");
    return document;
}

} // namespace xml_bench
