// The HTML document object used by Parse (being built).
#pragma once

namespace placewise {
class HtmlDocument {};
}  // namespace placewise
