/*
 * Turns the framework's help markup into HTML by plain text passes that share no state. The order
 * matters: raw help is sanitized first, then its tags are converted, and icon tags are removed
 * last. Converting first would put quoted class attributes into the tags, and the sanitizer would
 * then write those tags out as text.
 */
#include "gui/dialogs/windows/docs/YHelpMarkupHTML.h"

namespace {

struct Replacement {
    const char* tag;
    const char* html;
};

// Tags match as a whole, so one with attributes is not converted. Entries run from top to bottom
// over the entire text, and no replacement forms a tag of a later entry; a new entry should keep
// to that. Header numbers do not carry over: l1 becomes h3, while l2 and l3 both become h2.
constexpr Replacement kReplacements[] = {
    {"<name>", "<span class=\"name\">"},         {"</name>", "</span>"},
    {"<shortcut>", "<span class=\"shortcut\">"}, {"</shortcut>", "</span>"},
    {"<shortcutnop>", "<span class=\"shortcutnop\">"}, {"</shortcutnop>", "</span>"},
    {"<control>", "<span class=\"control\">"},   {"</control>", "</span>"},
    {"<value>", "<span class=\"value\">"},       {"</value>", "</span>"},
    {"<range>", "<span class=\"range\">"},       {"</range>", "</span>"},
    {"<reference>", "<span class=\"reference\">"}, {"</reference>", "</span>"},
    {"<symbol>", "<span class=\"symbol\">"},     {"</symbol>", "</span>"},
    {"<example>", "<span class=\"example\">"},   {"</example>", "</span>"},
    {"<cred>", "<span class=\"cred\">"},         {"</cred>", "</span>"},
    {"<cblue>", "<span class=\"cblue\">"},       {"</cblue>", "</span>"},
    {"<cgreen>", "<span class=\"cgreen\">"},     {"</cgreen>", "</span>"},
    {"<module>", "<span class=\"module\">"},     {"</module>", "</span>"},
    {"<p>", "<br />"},                           {"</p>", ""},
    {"<l1>", "<h3>"},                            {"</l1>", "</h3>"},
    {"<l2>", "<h2>"},                            {"</l2>", "</h2>"},
    {"<l3>", "<h2>"},                            {"</l3>", "</h2>"},
    {"<header1>", "<h3>"},                       {"</header1>", "</h3>"},
    {"<header2>", "<h2>"},                       {"</header2>", "</h2>"},
};

// ASCII only: an accented capital does not count.
bool IsCapitalOrDigit(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

} // namespace

YString HelpMarkupToHTML(const YString& markup) {
    YString html = markup;
    for (const Replacement& r : kReplacements)
        html.Replace(YString::FromCString(r.tag), YString::FromCString(r.html), true);
    return html;
}

// Cuts icon tags out and puts "This" in their place unless the next visible character is a capital
// or digit. "<img icon x> button opens" becomes "This button opens", while "<img icon x>Opens"
// becomes "Opens". Blanks are skipped only for the test and stay in the text.
void RemoveHelpIcons(YString& text) {
    const YString tag("<img icon");
    for (;;) {
        const int32_t start = text.FindNoCase(tag);
        if (start < 0) return;
        const int32_t end = text.Find(YString(">"), start);
        // A tag that never closes is cut to the end of the text, so the scan always ends.
        const int32_t cut = end < 0 ? text.GetLength() : end + 1;
        YString rest = text.Mid(cut, text.GetLength() - cut);
        text = text.Mid(0, start);
        int32_t i = 0;
        while (i < rest.GetLength() && rest.GetAt(i) <= u' ') ++i;
        if (i >= rest.GetLength() || !IsCapitalOrDigit(rest.GetAt(i))) text.Append(YString("This"));
        text.Append(rest);
    }
}

// Works on single characters, so the "&" of an entity just written is not escaped again. Text that
// is already escaped is: "&lt;" becomes "&amp;lt;".
YString EscapeHTML(const YString& text) {
    YString out;
    for (int32_t i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text.GetAt(i);
        switch (c) {
        case u'&': out.Append(YString("&amp;")); break;
        case u'<': out.Append(YString("&lt;")); break;
        case u'>': out.Append(YString("&gt;")); break;
        case u'"': out.Append(YString("&quot;")); break;
        case u'\'': out.Append(YString("&#39;")); break;
        default: out.Append(text.Mid(i, 1)); break;
        }
    }
    return out;
}

// Meant to run once on raw markup, since a second pass would turn "&amp;" into "&amp;amp;".
YString SanitizeHelpMarkup(const YString& markup) {
    // Tags are the framework's own markup; anything that a browser would run is written as text.
    YString out;
    int32_t i = 0;
    const int32_t length = markup.GetLength();
    while (i < length) {
        const char16_t c = markup.GetAt(i);
        if (c == u'"' || c == u'\'') {
            out.Append(c == u'"' ? YString("&quot;") : YString("&#39;"));
            ++i;
            continue;
        }
        if (c != u'<') {
            // Of the entities only "&nbsp;" survives, in either case; the rest of it is copied by
            // the following rounds.
            out.Append(c == u'&' && markup.Mid(i, 6).CompareNoCase(YString("&nbsp;")) != 0 ? YString("&amp;") : markup.Mid(i, 1));
            ++i;
            continue;
        }
        // Without a closing ">" everything from here to the end is written as text.
        const int32_t close = markup.Find(YString(">"), i);
        const int32_t end = close < 0 ? length : close + 1;
        const YString tag = markup.Mid(i, end - i);
        // Only plain tags of letters, digits, "/", blanks and simple attributes pass; quotes make an
        // attribute value, which the framework's help tags do not need to reach the page.
        bool plain = close >= 0;
        // Looks at the characters between the brackets only; for "<p>" that is just the "p".
        for (int32_t k = 1; plain && k + 1 < tag.GetLength(); ++k) {
            const char16_t t = tag.GetAt(k);
            plain = (t >= u'a' && t <= u'z') || (t >= u'A' && t <= u'Z') || (t >= u'0' && t <= u'9') || t == u'/' ||
                    t == u' ' || t == u'=' || t == u'_' || t == u'-' || t == u'.';
        }
        // Searches the whole tag for parts of words, so "<description>" is written as text too,
        // because it contains "script".
        const bool dangerous = tag.FindNoCase(YString("script")) >= 0 || tag.FindNoCase(YString("style")) >= 0 ||
                               tag.FindNoCase(YString(" on")) >= 0 || tag.FindNoCase(YString("javascript")) >= 0 ||
                               tag.FindNoCase(YString("iframe")) >= 0 || tag.FindNoCase(YString("object")) >= 0;
        if (plain && !dangerous)
            out.Append(tag);
        else
            out.Append(EscapeHTML(tag));
        // Always at least one past the "<", so the scan moves on.
        i = end;
    }
    return out;
}
