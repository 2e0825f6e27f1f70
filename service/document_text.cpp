#include "service/document_text.hpp"

namespace placewise {

Text savedDocumentText(const HtmlDocument& document) { return fromAnsi(toAnsi(document.outerHTML() + u"\r\n")); }

}  // namespace placewise
