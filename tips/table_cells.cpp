// Table cells: line structure kept, control characters made visible.
#include "tips/table_cells.hpp"

namespace placewise {
namespace {

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void appendEscape(std::string& out, char16_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[(c >> 4) & 0xF]);
  out.push_back(kHex[c & 0xF]);
}

}  // namespace

std::string tableCell(TextView text) {
  std::string cell;
  cell.reserve(text.size());
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!isControl(c)) continue;
    cell += toUtf8(text.substr(plainFrom, i - plainFrom));
    if (c == u'\t' || c == u'\r' || c == u'\n') cell.push_back(' ');
    else appendEscape(cell, c);
    plainFrom = i + 1;
  }
  cell += toUtf8(text.substr(plainFrom));
  return cell;
}

std::string csvTextCell(TextView text) {
  const bool formulaStart = !text.empty() && TextView(u"=+-@\t\r").find(text.front()) != TextView::npos;
  return formulaStart ? "'" + tableCell(text) : tableCell(text);
}

void appendTableLine(std::string& out, std::initializer_list<TextView> cells) {
  bool first = true;
  for (TextView cell : cells) {
    if (!first) out.push_back('\t');
    out += tableCell(cell);
    first = false;
  }
  out.push_back('\n');
}

std::string guardedCsvField(std::string_view utf8) {
  std::string text;
  text.reserve(utf8.size() + 3);
  for (const char c : utf8) text.push_back(static_cast<unsigned char>(c) < 0x20 || c == '\x7F' ? ' ' : c);
  if (!text.empty() && std::string_view("=+-@").find(text.front()) != std::string_view::npos) text.insert(0, 1, '\'');
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

}  // namespace placewise
