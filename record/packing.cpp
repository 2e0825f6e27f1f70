// The packed text: records apart by RS (0x1E), fields by US (0x1F); an ESC
// (0x1B) stands before any of the three inside a text, so every text reads
// back exactly. Figures are written in their shortest exact form.
#include "record/packing.hpp"

#include <zlib.h>

#include <charconv>
#include <cstdint>

namespace placewise {
namespace {

constexpr char kRecordEnd = '\x1E';
constexpr char kFieldEnd = '\x1F';
constexpr char kEscape = '\x1B';
// The largest unpacked size decompressed accepts: 64 << 20 is 67,108,864 bytes (64 MiB), and a
// length header above it is refused before the output string is allocated.
constexpr std::size_t kLargestUnpacked = 64u << 20;

// Each byte of the UTF-8 text that equals RS, US or ESC gets an ESC before it, and the field ends
// with US, so a US inside a text stays text when records() reads it back; UTF-8 never uses these
// bytes inside a multibyte character.
void putText(std::string& out, TextView text) {
  for (char c : toUtf8(text)) {
    if (c == kRecordEnd || c == kFieldEnd || c == kEscape) out += kEscape;
    out += c;
  }
  out += kFieldEnd;
}

void putNumber(std::string& out, double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
  out += kFieldEnd;
}

// A float has its own overload so it is written at float precision: 0.1f writes "0.1", where
// widened to double it would need many more digits, and read<float> reads it back exactly.
void putFloat(std::string& out, float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
  out += kFieldEnd;
}

// The records of a packed text, each a list of its fields (unescaped).
std::vector<std::vector<std::string>> records(std::string_view packed) {
  // Bytes after the last RS belong to no finished record and are dropped, so every record the put
  // functions write ends with RS.
  std::vector<std::vector<std::string>> out;
  std::vector<std::string> record;
  std::string field;
  for (std::size_t p = 0; p < packed.size(); ++p) {
    const char c = packed[p];
    // ESC takes the next byte as text whatever it is; an ESC as the very last byte fails the bound
    // check and is kept as an ordinary byte.
    if (c == kEscape && p + 1 < packed.size()) {
      field += packed[++p];
    } else if (c == kFieldEnd) {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == kRecordEnd) {
      out.push_back(std::move(record));
      record.clear();
    } else {
      field += c;
    }
  }
  return out;
}

// True only when the whole field is a number of this type: an empty field, trailing text ("3x"), a
// fraction for an int or an out-of-range value all fail.
template <typename Number>
bool read(const std::string& field, Number& value) {
  const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
  return result.ec == std::errc() && result.ptr == field.data() + field.size();
}

// A runner record is 'R' and the six texts, seven fields in all; a rating adds scratched,
// blankForm, the five floats, place and win, sixteen fields, the two counts readRecord accepts.
void putRunner(std::string& out, const RunnerRow& row, const RunnerRating* rating) {
  out += 'R';
  out += kFieldEnd;
  for (TextView text : {row.rowText, row.form, row.horseName, row.jockey, row.weight, row.barrier}) putText(out, text);
  if (rating) {
    putNumber(out, rating->scratched);
    putNumber(out, rating->blankForm);
    for (float figure : {rating->formFigure, rating->weightKg, rating->weightTerm, rating->barrierFigure, rating->rating})
      putFloat(out, figure);
    putNumber(out, rating->place);
    // An absent win still writes an empty field, so the count stays sixteen and readRating reads
    // the empty field 15 as no win.
    if (rating->win) putNumber(out, static_cast<double>(*rating->win));
    else out += kFieldEnd;
  }
  out += kRecordEnd;
}

void putTip(std::string& out, const TipRow& tip) {
  out += 'T';
  out += kFieldEnd;
  for (TextView text : {tip.tip, tip.horseName, tip.win}) putText(out, text);
  out += kRecordEnd;
}

RunnerRow runnerOf(const std::vector<std::string>& f) {
  return {fromUtf8(f[1]), fromUtf8(f[2]), fromUtf8(f[3]), fromUtf8(f[4]), fromUtf8(f[5]), fromUtf8(f[6])};
}

bool readRating(const std::vector<std::string>& f, RunnerRating& r) {
  int scratched = 0, blank = 0;
  if (!read(f[7], scratched) || !read(f[8], blank) || !read(f[9], r.formFigure) || !read(f[10], r.weightKg) ||
      !read(f[11], r.weightTerm) || !read(f[12], r.barrierFigure) || !read(f[13], r.rating) || !read(f[14], r.place))
    return false;
  r.scratched = scratched != 0;
  r.blankForm = blank != 0;
  if (f[15].empty()) return true;
  long long win = 0;
  if (!read(f[15], win)) return false;
  r.win = win;
  return true;
}

bool readFigures(const std::vector<std::string>& f, RaceBreakdown& b) {
  int outcome = 0;
  // An 'F' record has exactly five fields, and the outcome must lie between 0 and NoWinFigure's
  // value, so a number outside the enum is refused rather than cast.
  if (f.size() != 5 || !read(f[1], outcome) || !read(f[2], b.heaviestWeight) || !read(f[3], b.largestFormFigure) ||
      !read(f[4], b.winDivisor) || outcome < 0 || outcome > static_cast<int>(TipOutcome::NoWinFigure))
    return false;
  b.outcome = static_cast<TipOutcome>(outcome);
  return true;
}

bool readRecord(const std::vector<std::string>& f, RaceReport& report) {
  if (f.empty() || f[0].size() != 1) return false;
  switch (f[0][0]) {
    case 'F': return readFigures(f, report.breakdown);
    case 'T':
      if (f.size() != 4) return false;
      report.tips.push_back({fromUtf8(f[1]), fromUtf8(f[2]), fromUtf8(f[3])});
      return true;
    case 'R':
      if (f.size() != 7 && f.size() != 16) return false;
      report.runners.push_back(runnerOf(f));
      // The rating goes into a new entry of breakdown.runners, so ratings pair with runners by
      // position, as packedReport wrote them.
      if (f.size() == 16) return readRating(f, report.breakdown.runners.emplace_back());
      return true;
    default: return false;
  }
}

}  // namespace

std::string compressed(std::string_view bytes, std::string_view dictionary) {
  z_stream stream{};
  if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) throw std::bad_alloc();
  const auto end = [&stream] { deflateEnd(&stream); };
  if (!dictionary.empty())
    deflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()), static_cast<uInt>(dictionary.size()));
  // deflateBound gives the most the deflated form can take, so one deflate call with Z_FINISH fits
  // the whole input; 4 more bytes hold the length.
  std::string out(4 + deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
  const auto length = static_cast<std::uint32_t>(bytes.size());
  // The length is little-endian, lowest byte first: 1000 bytes (0x3E8) give E8 03 00 00.
  for (int k = 0; k < 4; ++k) out[static_cast<std::size_t>(k)] = static_cast<char>((length >> (8 * k)) & 0xFF);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data() + 4);
  stream.avail_out = static_cast<uInt>(out.size() - 4);
  const int code = deflate(&stream, Z_FINISH);
  out.resize(4 + stream.total_out);
  end();
  if (code != Z_STREAM_END) throw std::bad_alloc();
  return out;
}

std::optional<std::string> decompressed(std::string_view bytes, std::string_view dictionary) {
  if (bytes.size() < 4) return std::nullopt;
  std::uint32_t length = 0;
  for (int k = 0; k < 4; ++k) length |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])) << (8 * k);
  if (length > kLargestUnpacked) return std::nullopt;
  std::string out(length, '\0');
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return std::nullopt;
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + 4));
  stream.avail_in = static_cast<uInt>(bytes.size() - 4);
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = length;
  int code = inflate(&stream, Z_FINISH);
  // inflate asks for a dictionary (Z_NEED_DICT) only for data deflated with one; a different
  // dictionary fails zlib's checksum, the code stays an error and the result is nothing.
  if (code == Z_NEED_DICT &&
      inflateSetDictionary(&stream, reinterpret_cast<const Bytef*>(dictionary.data()),
                           static_cast<uInt>(dictionary.size())) == Z_OK)
    code = inflate(&stream, Z_FINISH);
  // Both must hold: a stream ending short of the header's length, or holding more than it, gives
  // nothing.
  const bool whole = code == Z_STREAM_END && stream.total_out == length;
  inflateEnd(&stream);
  if (!whole) return std::nullopt;
  return out;
}

std::string_view racePageDictionary() {
  return "<HTML><HEAD><META http-equiv=Content-Type content=\"text/html; charset=windows-1252\"><TITLE> Race "
         "</TITLE></HEAD><BODY bgcolor=#FFFFFF><H3> - </H3><HR><TABLE border=0 cellpadding=2><TBODY><TR><TD>"
         "Monday Tuesday Wednesday Thursday Friday Saturday Sunday January February March April May June July "
         "August September October November December 2026</TD><TD>1200m</TD><TD>Benchmark Maiden Class Handicap "
         "Cup Stakes Plate</TD><TD>Good Soft Heavy Firm</TD><TD>Rail True +3m</TD><TD>Field 12</TD></TR></TBODY>"
         "</TABLE><TABLE border=1 cellpadding=2 cellspacing=0><TBODY><TR><TD><B>No.</B></TD><TD><B>Form</B></TD>"
         "<TD><B>Horse Name (Barrier)</B></TD><TD><B>Jockey</B></TD><TD><B>Wgt.</B></TD><TD><B>API</B></TD>"
         "<TD><B>Win</B></TD><TD><B>Pl.</B></TD><TD><B>Stakes</B></TD></TR></TBODY></TABLE><HR><P>Form figures "
         "read from the right, latest run last; x marks a spell.</P></BODY></HTML>"
         "<TD>&nbsp;</TD><TD>$1</TD></TR><TR><TD>1</TD><TD>2</TD><TD>3</TD><TD>4</TD><TD>5</TD><TD>6</TD><TD>"
         "7</TD><TD>8</TD><TD>9</TD><TD>10</TD><TD>11</TD><TD>x</TD><TD>0</TD><TD>55</TD><TD>56.5</TD>"
         "<TD>57</TD><TD>58.5</TD><TD><A href=#H1</A> (1)</TD><TD>";
}

// The 'F' record comes first, then one 'T' per tip, then one 'R' per runner; runners beyond
// breakdown.runners are written without a rating.
std::string packedReport(const RaceReport& report) {
  std::string out = "F";
  out += kFieldEnd;
  const RaceBreakdown& b = report.breakdown;
  putNumber(out, static_cast<int>(b.outcome));
  putFloat(out, b.heaviestWeight);
  putFloat(out, b.largestFormFigure);
  putNumber(out, b.winDivisor);
  out += kRecordEnd;
  for (const TipRow& tip : report.tips) putTip(out, tip);
  for (std::size_t r = 0; r < report.runners.size(); ++r)
    putRunner(out, report.runners[r], r < b.runners.size() ? &b.runners[r] : nullptr);
  return out;
}

std::optional<RaceReport> unpackedReport(std::string_view packed) {
  RaceReport report;
  // One bad record refuses the whole text; an empty text gives a default report.
  for (const std::vector<std::string>& record : records(packed))
    if (!readRecord(record, report)) return std::nullopt;
  return report;
}

std::string packedRatingInputs(const std::vector<RunnerRow>& runners) {
  std::string out;
  // Horse name and jockey are written as empty texts so the other fields keep their places and
  // unpackedRunners reads the record like a report's.
  for (const RunnerRow& row : runners) putRunner(out, {row.rowText, row.form, {}, {}, row.weight, row.barrier}, nullptr);
  return out;
}

std::optional<std::vector<RunnerRow>> unpackedRunners(std::string_view packed) {
  std::vector<RunnerRow> runners;
  for (const std::vector<std::string>& record : records(packed)) {
    // Records other than runners are passed over, so a whole packed report works here too; a
    // runner keeps only its first seven fields.
    if (record.empty() || record[0] != "R") continue;
    if (record.size() < 7) return std::nullopt;
    runners.push_back(runnerOf(record));
  }
  return runners;
}

std::string packedTips(const std::vector<TipRow>& tips) {
  std::string out;
  for (const TipRow& tip : tips) putTip(out, tip);
  return out;
}

std::optional<std::vector<TipRow>> unpackedTips(std::string_view packed) {
  RaceReport report;
  // Unlike unpackedRunners, any record that is not a tip refuses the text, so a packed report is
  // no tips text.
  for (const std::vector<std::string>& record : records(packed))
    if (record.empty() || record[0] != "T" || !readRecord(record, report)) return std::nullopt;
  return report.tips;
}

}  // namespace placewise
