// Writing items as XML text: the indented form of stored documents and the compact form inside
// compressed text.

#include "core/codecs/YCodec.h"
#include "core/YException.h"
#include "core/streams/YZLIBStream.h"
#include "xml/YTextStreamWriter.h"
#include "xml/YXMLEntityTable.h"
#include "xml/YXMLItem.h"
#include "xml/YXMLTreeWalk.h"

#include <algorithm>

namespace {

// Deeper levels share the indent of this one, so that a deep document does not grow by its
// square.
constexpr int64_t kMaxIndentDepth = 32;
// A value line is broken at the first space from this many characters on.
constexpr int32_t kWrapLength = 60;

YString Tabs(int64_t count) {
    YString tabs;
    tabs.AppendRepeated(u'\t', static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX)));
    return tabs;
}

bool HasContent(const YXMLItem& item) { return item.GetSubItemCount() > 0 || !item.IsValueEmpty(); }

YString EscapedValue(const YXMLItem& item, const YXMLEntityTable& entities) {
    YString escaped;
    entities.Escape(escaped, item.GetValueText());
    return escaped;
}

// A stored text appended as it is kept: UTF-16, or an 8-bit literal widened on the way.
template <int32_t InlineCapacity> void AppendStored(YString& out, const YTextStorage<InlineCapacity>& text) {
    text.VisitText([&out](const auto* chars, int32_t length) {
        if constexpr (sizeof(*chars) == sizeof(char16_t)) {
            out.Append(chars, length);
        } else {
            char16_t wide[64];
            for (int32_t start = 0; start < length; start += 64) {
                const int32_t count = length - start < 64 ? length - start : 64;
                for (int32_t i = 0; i < count; ++i) wide[i] = chars[start + i];
                out.Append(wide, count);
            }
        }
    });
}

// The indent, '<', the name and every attribute in list order, gathered in tag (kept by the caller
// for the next one, so that its room is reused) and written at once.
void WriteStartTag(YTextStreamWriter& writer, const YXMLEntityTable& entities, const YXMLItem& item,
                   const YString& indent, YString& tag) {
    tag.MakeWritable();
    tag.SetLength(0);
    tag.Append(indent);
    tag.Append(u'<');
    tag.Append(item.GetName());
    for (const YXMLAttributeNode* node = item.GetAttributes().GetFirst(); node; node = node->GetNext()) {
        tag.Append(u' ');
        AppendStored(tag, node->GetName());
        tag.Append(u"=\"", 2);
        entities.AppendEscaped(tag, node->GetValueText());
        tag.Append(u'"');
    }
    writer.WriteText(tag);
}

// The value on lines of its own, each after the indent, broken at the first space at least
// kWrapLength characters into the line; the space at a break is dropped. The reader joins the
// lines with single spaces again. A value without such a space stays on one line.
void WriteWrappedValue(YTextStreamWriter& writer, const YString& escaped, const YString& indent) {
    const int32_t length = escaped.GetLength();
    int32_t start = 0;
    while (start < length) {
        writer.WriteText(indent);
        const int32_t space =
            length - start <= kWrapLength ? -1 : escaped.Find(YString(u" "), start + kWrapLength);
        if (space < 0) {
            writer.WriteLine(escaped.Mid(start, length - start));
            return;
        }
        writer.WriteLine(escaped.Mid(start, space - start));
        start = space + 1;
    }
}

YString ClosingTag(const YXMLItem& item, const YString& indent) {
    YString tag(indent);
    tag.Append(u"</");
    tag.Append(item.GetName());
    tag.Append(u'>');
    return tag;
}

} // namespace

void YXMLItem::WriteXML(YStream& stream, bool compress, bool compact) const {
    if (compress) {
        // Compressed text is always compact.
        YZLIBStream zlib;
        zlib.Init(&stream, true, 100);
        WriteXML(zlib, false, true);
        zlib.FinishDeflate();
        zlib.End();
        return;
    }
    const YCodec& codec = YCodec::FindByName("utf-8");
    codec.WriteHeader(stream);
    YTextStreamWriter writer(&stream, codec, 1024);
    writer.WriteLine("<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    YXMLEntityTable entities;
    entities.BuildLookup();
    if (compact)
        WriteXMLCompact(writer, entities, 0);
    else
        WriteXMLIndented(writer, entities, 0);
    writer.Flush();
}

void YXMLItem::WriteXMLIndented(YTextStreamWriter& writer, const YXMLEntityTable& entities,
                                int32_t depth) const {
    const auto indentOf = [depth](int32_t level) {
        return level == 0 ? int64_t{depth} : std::min<int64_t>(int64_t{depth} + level, kMaxIndentDepth);
    };
    YString tag;
    WalkTree(
        *this,
        [&](const YXMLItem& item, int32_t level) {
            const int64_t indent = indentOf(level);
            WriteStartTag(writer, entities, item, Tabs(indent), tag);
            if (!HasContent(item)) {
                writer.WriteLine("/>");
                return;
            }
            writer.WriteLine(">");
            WriteWrappedValue(writer, EscapedValue(item, entities), Tabs(indent + 1));
        },
        [&](const YXMLItem& item, int32_t level) {
            if (HasContent(item)) writer.WriteLine(ClosingTag(item, Tabs(indentOf(level))));
        });
}

void YXMLItem::WriteXMLCompact(YTextStreamWriter& writer, const YXMLEntityTable& entities,
                               int32_t depth) const {
    // The root and its children end their lines, so the text has a line per child of the root.
    const auto endsLine = [depth](int32_t level) { return int64_t{depth} + level <= 1; };
    YString tag;
    WalkTree(
        *this,
        [&](const YXMLItem& item, int32_t) {
            if (item.GetName().IsEmpty())
                throw YException("XML entity cannot have empty name.", YErrorCode::General);
            WriteStartTag(writer, entities, item, YString(), tag);
            if (!HasContent(item)) {
                writer.WriteText("/>");
                return;
            }
            writer.WriteText(">");
            const YString value = EscapedValue(item, entities);
            if (!value.IsEmpty()) writer.WriteText(value);
        },
        [&](const YXMLItem& item, int32_t level) {
            if (HasContent(item)) writer.WriteText(ClosingTag(item, YString()));
            if (endsLine(level)) writer.WriteLine(YString());
        });
}
