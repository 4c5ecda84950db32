#pragma once

#include "core/text/YString.h"

// The help markup of controls as HTML: the help-only, colour, size and paragraph tags become spans
// with the tag's name as CSS class, headings and line breaks. Only the exact tag texts are
// replaced; every other tag and character passes through.
YString HelpMarkupToHTML(const YString& markup);
// Removes the inline icon tags, which have no file on a web page; a sentence that began with an
// icon begins with "This" instead.
void RemoveHelpIcons(YString& text);
// A text from outside (a title, a caption) for an HTML page: "&", "<", ">" and quotes as entities.
YString EscapeHTML(const YString& text);
// A help text for an HTML page: the help's own tags are kept where they are the framework's markup;
// a "<script" or "<style" element, an event attribute or a "javascript:" link is shown as text.
YString SanitizeHelpMarkup(const YString& markup);
