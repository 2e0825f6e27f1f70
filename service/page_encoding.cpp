// Encoding choice and decoding. Windows-1252 and UTF-8 are read by the
// program's own text helpers; every other encoding by ICU's converters.
#include "service/page_encoding.hpp"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

namespace placewise {
namespace {

enum class Kind { Windows1252, Utf8, Other };

struct Encoding {
  Kind kind;
  std::string icuName;  // for Kind::Other
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

std::string lowerTrimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool icuKnows(const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(name.c_str(), &status);
  if (converter) ucnv_close(converter);
  return U_SUCCESS(status) && converter != nullptr;
}

// The encoding a charset label names; nothing for a label no one knows.
// A META element cannot declare UTF-16 (its own bytes would not read as
// ASCII then), so there such a label means UTF-8, as in browsers.
std::optional<Encoding> encodingOfLabel(std::string_view label, bool fromMeta) {
  static constexpr std::array<std::string_view, 17> kWestern = {
      "windows-1252", "cp1252",     "x-cp1252",  "iso-8859-1",       "iso8859-1", "iso_8859-1",
      "iso88591",     "latin1",     "l1",        "ascii",            "us-ascii",  "ansi_x3.4-1968",
      "cp819",        "ibm819",     "iso-ir-100", "csisolatin1",     "iso_8859-1:1987"};
  static constexpr std::array<std::string_view, 6> kUtf8 = {"utf-8", "utf8", "unicode-1-1-utf-8",
                                                           "unicode11utf8", "unicode20utf8", "x-unicode20utf8"};
  const std::string name = lowerTrimmed(label);
  if (name.empty()) return std::nullopt;
  if (std::find(kWestern.begin(), kWestern.end(), name) != kWestern.end()) return Encoding{Kind::Windows1252, {}};
  if (std::find(kUtf8.begin(), kUtf8.end(), name) != kUtf8.end()) return Encoding{Kind::Utf8, {}};
  if (name.starts_with("utf-16") || name == "unicode" || name == "ucs-2") {
    if (fromMeta) return Encoding{Kind::Utf8, {}};
    return Encoding{Kind::Other, name == "utf-16be" ? "UTF-16BE" : "UTF-16LE"};
  }
  if (icuKnows(name)) return Encoding{Kind::Other, name};
  return std::nullopt;
}

// The value after "charset=" in a Content-Type text, quotes removed.
std::string charsetParameter(std::string_view text) {
  const std::string lower = lowerTrimmed(text);
  std::size_t at = lower.find("charset");
  while (at != std::string::npos) {
    std::size_t i = at + 7;
    while (i < lower.size() && isSpace(lower[i])) ++i;
    if (i < lower.size() && lower[i] == '=') {
      ++i;
      while (i < lower.size() && isSpace(lower[i])) ++i;
      const char quote = i < lower.size() && (lower[i] == '"' || lower[i] == '\'') ? lower[i++] : '\0';
      std::size_t end = i;
      while (end < lower.size() && lower[end] != ';' && lower[end] != quote && !(quote == '\0' && isSpace(lower[end])))
        ++end;
      return lower.substr(i, end - i);
    }
    at = lower.find("charset", at + 1);
  }
  return {};
}

// One attribute of a tag: its name in lower case and its value.
struct Attribute {
  std::string name, value;
};

// Reads the attribute at `at` inside a tag and moves past it.
Attribute readAttribute(std::string_view tag, std::size_t& at) {
  Attribute attribute;
  while (at < tag.size() && (isSpace(tag[at]) || tag[at] == '/')) ++at;
  while (at < tag.size() && !isSpace(tag[at]) && tag[at] != '=' && tag[at] != '>' && tag[at] != '/')
    attribute.name.push_back(tag[at++]);
  attribute.name = lowerTrimmed(attribute.name);
  while (at < tag.size() && isSpace(tag[at])) ++at;
  if (at >= tag.size() || tag[at] != '=') return attribute;
  ++at;
  while (at < tag.size() && isSpace(tag[at])) ++at;
  if (at < tag.size() && (tag[at] == '"' || tag[at] == '\'')) {
    const std::size_t end = tag.find(tag[at], at + 1);
    const std::size_t stop = end == std::string_view::npos ? tag.size() : end;
    attribute.value = std::string(tag.substr(at + 1, stop - at - 1));
    at = stop + 1;
  } else {
    while (at < tag.size() && !isSpace(tag[at]) && tag[at] != '>') attribute.value.push_back(tag[at++]);
  }
  return attribute;
}

// The charset a META tag declares: its charset attribute, or the charset
// of its content when it stands for the Content-Type header.
std::string metaCharset(std::string_view tag) {
  std::string charset, content;
  bool contentType = false;
  for (std::size_t at = 5; at < tag.size();) {
    const std::size_t before = at;
    const Attribute attribute = readAttribute(tag, at);
    if (attribute.name == "charset" && charset.empty()) charset = attribute.value;
    else if (attribute.name == "http-equiv") contentType = lowerTrimmed(attribute.value) == "content-type";
    else if (attribute.name == "content") content = attribute.value;
    if (at <= before) ++at;
  }
  if (!charset.empty()) return charset;
  return contentType ? charsetParameter(content) : std::string();
}

bool startsWithMeta(std::string_view text) {
  return text.size() > 5 && lowerTrimmed(text.substr(0, 5)) == "<meta" && (isSpace(text[5]) || text[5] == '/');
}

// The first META charset among the first 1024 bytes, comments passed over.
std::optional<Encoding> declaredInMeta(std::string_view bytes) {
  const std::string_view head = bytes.substr(0, 1024);
  for (std::size_t at = head.find('<'); at != std::string_view::npos; at = head.find('<', at + 1)) {
    if (head.compare(at, 4, "<!--") == 0) {
      at = head.find("-->", at + 4);
      if (at == std::string_view::npos) break;
      continue;
    }
    if (!startsWithMeta(head.substr(at))) continue;
    const std::size_t end = head.find('>', at);
    const std::string charset = metaCharset(head.substr(at, end == std::string_view::npos ? head.npos : end - at));
    if (auto encoding = encodingOfLabel(charset, true)) return encoding;
  }
  return std::nullopt;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};

// Undecodable bytes become U+FFFD (ICU's default substitution for Unicode).
Text decodeWithIcu(std::string_view bytes, const std::string& name) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UConverter, ConverterCloser> converter(ucnv_open(name.c_str(), &status));
  if (U_FAILURE(status)) return fromAnsi(bytes);
  Text out(bytes.size() * 2 + 16, u'\0');
  const int32_t length = ucnv_toUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                                       static_cast<int32_t>(bytes.size()), &status);
  if (U_FAILURE(status)) return fromAnsi(bytes);
  out.resize(static_cast<std::size_t>(length));
  return out;
}

Text decodeAs(std::string_view bytes, const Encoding& encoding) {
  switch (encoding.kind) {
    case Kind::Windows1252: return fromAnsi(bytes);
    case Kind::Utf8: return fromUtf8(bytes);
    case Kind::Other: return decodeWithIcu(bytes, encoding.icuName);
  }
  return fromAnsi(bytes);
}

}  // namespace

Text decodePageBytes(std::string_view bytes, std::string_view contentType) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return fromUtf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return decodeWithIcu(bytes.substr(2), "UTF-16LE");
  if (bytes.starts_with("\xFE\xFF")) return decodeWithIcu(bytes.substr(2), "UTF-16BE");
  if (auto encoding = encodingOfLabel(charsetParameter(contentType), false)) return decodeAs(bytes, *encoding);
  if (auto encoding = declaredInMeta(bytes)) return decodeAs(bytes, *encoding);
  return fromAnsi(bytes);
}

}  // namespace placewise
