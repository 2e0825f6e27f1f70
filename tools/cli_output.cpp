// Writes the reports as tables or JSON, texts as stored with their spaces.
#include "tools/cli_output.hpp"

#include <cstdio>
#include <initializer_list>

#include "tips/table_cells.hpp"

namespace placewise {
namespace {

template <typename Texts>
std::string jsonArray(const Texts& texts) {
  std::string out = "[";
  for (const auto& text : texts) out += (out.size() > 1 ? ", " : "") + jsonString(text);
  return out + "]";
}

template <typename Rows>
std::string jsonRows(const Rows& rows) {
  std::string out = "[";
  for (const auto& row : rows) out += (out.size() > 1 ? ", " : "") + jsonArray(row);
  return out + "]";
}

std::string meetingJson(const MeetingReport& meeting) {
  return "{\"link\": " + jsonString(meeting.link) + ", \"name\": " + jsonString(meeting.name) +
         ", \"entry\": " + (meeting.entry ? jsonString(*meeting.entry) : "null") +
         ", \"races\": " + jsonRows(meeting.races) + "}";
}

}  // namespace

std::string jsonString(TextView text) {
  std::string out = "\"";
  for (const char c : toUtf8(text)) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out.push_back(c);
        }
    }
  }
  return out + "\"";
}

std::string raceTables(const RaceReport& report) {
  std::string out;
  appendTableLine(out, {u"#.", u"Form", u"Horse Name", u"Jockey", u"Weight", u"Barrier"});
  for (const RunnerRow& r : report.runners) appendTableLine(out, {r.rowText, r.form, r.horseName, r.jockey, r.weight, r.barrier});
  out.push_back('\n');
  appendTableLine(out, {u"Tip", u"Horse Name", u"Win"});
  for (const TipRow& t : report.tips) appendTableLine(out, {t.tip, t.horseName, t.win});
  return out;
}

std::string raceJson(const RaceReport& report) {
  std::vector<std::array<Text, 6>> runners;
  for (const RunnerRow& r : report.runners) runners.push_back({r.rowText, r.form, r.horseName, r.jockey, r.weight, r.barrier});
  std::vector<std::array<Text, 3>> tips;
  for (const TipRow& t : report.tips) tips.push_back({t.tip, t.horseName, t.win});
  return "{\"runners\": " + jsonRows(runners) + ", \"tips\": " + jsonRows(tips) + "}\n";
}

std::string meetingsTables(const MeetingsReport& report) {
  std::string out;
  appendTableLine(out, {u"Date", u"Selected"});
  for (std::size_t i = 0; i < report.dates.size(); ++i)
    appendTableLine(out, {report.dates[i], i + 1 == report.dates.size() ? u"selected" : u""});
  for (const MeetingReport& m : report.meetings) {
    out.push_back('\n');
    appendTableLine(out, {u"Meeting", m.link, m.name, m.entry.value_or(Text())});
    appendTableLine(out, {u"link", u"Race #.", u"Time", u"Track Name", u"Length"});
    for (const RaceListRow& race : m.races) appendTableLine(out, {race[0], race[1], race[2], race[3], race[4]});
  }
  return out;
}

std::string meetingsJson(const MeetingsReport& report) {
  std::string meetings = "[";
  for (const MeetingReport& m : report.meetings) meetings += (meetings.size() > 1 ? ", " : "") + meetingJson(m);
  return "{\"dates\": " + jsonArray(report.dates) + ", \"selectedDateIndex\": " +
         std::to_string(report.selectedDateIndex) + ", \"meetings\": " + meetings + "]}\n";
}

}  // namespace placewise
