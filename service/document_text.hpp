// The text of a loaded document as the window saves it (test.html) and
// reads it back: its outer HTML and a line end, through the code page.
#pragma once

#include "readers/text.hpp"
#include "service/html_document.hpp"

namespace placewise {

// Throws DocumentError for a document that is loading or failed.
Text savedDocumentText(const HtmlDocument& document);

}  // namespace placewise
