// Table cells: line structure kept, control characters made visible.
#include "tips/table_cells.hpp"

#include <algorithm>
#include <vector>

namespace placewise {
namespace {

bool isControl(char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

void appendEscape(std::string& out, char16_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out.push_back(kHex[(c >> 4) & 0xF]);
  out.push_back(kHex[c & 0xF]);
}

using Row = std::vector<std::string_view>;

std::vector<Row> tableRows(std::string_view tsv) {
  std::vector<Row> rows;
  while (!tsv.empty()) {
    const std::size_t end = std::min(tsv.find('\n'), tsv.size());
    const std::string_view line = tsv.substr(0, end);
    Row& row = rows.emplace_back();
    for (std::size_t from = 0; !line.empty() && from <= line.size();) {
      const std::size_t tab = std::min(line.find('\t', from), line.size());
      row.push_back(line.substr(from, tab - from));
      from = tab + 1;
    }
    tsv.remove_prefix(std::min(end + 1, tsv.size()));
  }
  return rows;
}

// Characters of UTF-8 text: every byte but the continuation bytes.
std::size_t characters(std::string_view cell) {
  return static_cast<std::size_t>(std::count_if(cell.begin(), cell.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The first `count` characters of a cell.
std::string_view leadingCharacters(std::string_view cell, std::size_t count) {
  std::size_t end = 0;
  for (std::size_t seen = 0; end < cell.size(); ++end) {
    if ((cell[end] & 0xC0) != 0x80 && seen++ == count) break;
  }
  return cell.substr(0, end);
}

void appendPadded(std::string& out, std::string_view cell, std::size_t width) {
  const std::size_t shown = characters(cell);
  if (shown > width) {
    out += leadingCharacters(cell, width - 1);
    out += "\u2026";
    return;
  }
  out += cell;
  out.append(width - shown, ' ');
}

// A text column is cut no narrower than this, its ellipsis included; a
// header longer than the cells below it, no narrower than kNarrowestHeader.
constexpr std::size_t kNarrowestCut = 6;
constexpr std::size_t kNarrowestHeader = 4;

// A cell of figures: digits and the signs that go with them ("12", "4 7=1",
// "31.2%", "-1.50", "13:05", "1/16").
bool isFigure(std::string_view cell) {
  return cell.find_first_not_of("0123456789 .,%:/+-=") == std::string_view::npos;
}

// How narrow each column of rows [first, last) may be cut: first a text
// column to a few characters, then any column whose header is wider than
// its cells down to those cells, the header cut. A figure is never cut.
struct Narrowest {
  std::vector<std::size_t> text, header;
};

Narrowest narrowestWidths(const std::vector<Row>& rows, std::size_t first, std::size_t last,
                          const std::vector<std::size_t>& widths) {
  const std::size_t columns = widths.size();
  std::vector<bool> text(columns, false);
  std::vector<std::size_t> cells(columns, 0);
  for (std::size_t r = first + 1; r < last; ++r)
    for (std::size_t c = 0; c < columns; ++c) {
      text[c] = text[c] || !isFigure(rows[r][c]);
      cells[c] = std::max(cells[c], characters(rows[r][c]));
    }
  Narrowest narrowest{widths, widths};
  for (std::size_t c = 0; c < columns; ++c) {
    const std::size_t body = text[c] ? std::min(cells[c], kNarrowestCut) : cells[c];
    narrowest.header[c] = std::min(widths[c], std::max(body, kNarrowestHeader));
    if (text[c]) narrowest.text[c] = std::max(narrowest.header[c], std::min(widths[c], kNarrowestCut));
  }
  return narrowest;
}

// Narrows the widest column that can give by a character until the table's
// lines are no wider than `lineWidth`, or none can give more.
void fitLineWidth(std::vector<std::size_t>& widths, const Narrowest& narrowest, std::size_t lastWidth,
                  std::size_t lineWidth) {
  std::size_t total = lastWidth;
  for (std::size_t c = 0; c + 1 < widths.size(); ++c) total += widths[c] + 2;
  const auto widestAbove = [&](const std::vector<std::size_t>& floor) {
    std::size_t widest = widths.size();
    for (std::size_t c = 0; c + 1 < widths.size(); ++c)
      if (widths[c] > floor[c] && (widest == widths.size() || widths[c] > widths[widest])) widest = c;
    return widest;
  };
  for (const std::vector<std::size_t>* floor : {&narrowest.text, &narrowest.header})
    for (std::size_t c = widestAbove(*floor); total > lineWidth && c < widths.size(); c = widestAbove(*floor)) {
      --widths[c];
      --total;
    }
}

// Rows [first, last) are one table with `columns` cells a row.
void appendAligned(std::string& out, const std::vector<Row>& rows, std::size_t first, std::size_t last,
                   std::size_t widestCell, std::size_t lineWidth) {
  const std::size_t columns = rows[first].size();
  std::vector<std::size_t> widths(columns, 0);
  for (std::size_t r = first; r < last; ++r)
    for (std::size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], characters(rows[r][c]));
  const std::size_t lastWidth = widths.back();
  for (std::size_t& width : widths) width = std::min(width, widestCell);
  if (lineWidth > 0) fitLineWidth(widths, narrowestWidths(rows, first, last, widths), lastWidth, lineWidth);
  for (std::size_t r = first; r < last; ++r) {
    std::string line;
    for (std::size_t c = 0; c + 1 < columns; ++c) {
      appendPadded(line, rows[r][c], widths[c]);
      line += "  ";
    }
    line += rows[r][columns - 1];
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out.push_back('\n');
  }
}

}  // namespace

std::string tableCell(TextView text) {
  std::string cell;
  appendTableCell(cell, text);
  return cell;
}

void appendTableCell(std::string& out, TextView text) {
  // Most cells are printable ASCII throughout: one byte a character.
  if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c < 0x7F; })) {
    const std::size_t at = out.size();
    out.resize(at + text.size());
    std::transform(text.begin(), text.end(), out.begin() + static_cast<std::ptrdiff_t>(at),
                   [](char16_t c) { return static_cast<char>(c); });
    return;
  }
  std::size_t plainFrom = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (!isControl(c)) continue;
    appendUtf8(out, text.substr(plainFrom, i - plainFrom));
    if (c == u'\t' || c == u'\r' || c == u'\n') out.push_back(' ');
    else appendEscape(out, c);
    plainFrom = i + 1;
  }
  appendUtf8(out, text.substr(plainFrom));
}

std::string csvTextCell(TextView text) {
  const bool formulaStart = !text.empty() && TextView(u"=+-@\t\r").find(text.front()) != TextView::npos;
  return formulaStart ? "'" + tableCell(text) : tableCell(text);
}

void appendTableLine(std::string& out, std::initializer_list<TextView> cells) {
  bool first = true;
  for (TextView cell : cells) {
    if (!first) out.push_back('\t');
    appendTableCell(out, cell);
    first = false;
  }
  out.push_back('\n');
}

std::string guardedCsvField(std::string_view utf8) {
  const std::string text = csvTextCell(fromUtf8(utf8));
  if (text.find_first_of(",\"") == std::string::npos) return text;
  std::string quoted = "\"";
  for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + '"';
}

std::string alignedTables(std::string_view tsv, std::size_t widestCell, std::size_t lineWidth) {
  const std::vector<Row> rows = tableRows(tsv);
  std::string out;
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t last = first + 1;
    while (last < rows.size() && !rows[first].empty() && rows[last].size() == rows[first].size()) ++last;
    if (rows[first].empty()) out.push_back('\n');
    else appendAligned(out, rows, first, last, std::max<std::size_t>(widestCell, 2), lineWidth);
    first = last;
  }
  return out;
}

}  // namespace placewise
