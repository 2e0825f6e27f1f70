// Runner numbers come from the runner list's "#." text ("4", "4 scr");
// the tips' from the breakdown's places, so they never depend on how a
// tip row's text is laid out.
#include "record/record_text.hpp"

#include <algorithm>
#include <chrono>
#include <ctime>

#include "record/record_store.hpp"

namespace placewise {
namespace {

// Turns race reports into the short texts the record keeps in plain columns, and reads and checks
// those texts again. Tip numbers come from the breakdown's top three win places, each mapped to a
// runner row whose number is that row's leading digits. Tip names are joined with kNameSeparator
// so that namesIn can split them again. isoDate brings two date layouts to one form, resultProblem
// checks a result against the kept runner and scratched texts, and rerate runs the tip engine
// again over kept runners to refill a race line.
constexpr char kNameSeparator = '\x1F';

std::vector<int> tipPositions(const RaceReport& report) {
  // positions[place - 1] holds the row index of the win-rated runner at that place. For example,
  // row 5 at place 1 gives positions[0] = 5. A later runner at the same place overwrites an
  // earlier one.
  std::vector<int> positions(3, -1);
  if (report.tips.size() != 3) return {};
  for (std::size_t r = 0; r < report.breakdown.runners.size(); ++r) {
    const RunnerRating& rating = report.breakdown.runners[r];
    if (rating.win && rating.place >= 1 && rating.place <= 3)
      positions[static_cast<std::size_t>(rating.place - 1)] = static_cast<int>(r);
  }
  // If any of places 1 to 3 was never filled, no tips are returned at all, so a partial set of
  // tips is never produced.
  if (std::count(positions.begin(), positions.end(), -1) > 0) return {};
  return positions;
}

std::string joined(const std::vector<int>& numbers) {
  std::string text;
  // No space goes before the first number: {4, 7, 1} gives "4 7 1", and an empty list gives "".
  for (int n : numbers) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text;
}

int twoDigits(std::string_view text, std::size_t at) {
  // The bounds test comes first so that a short text is never read past its end. Any non-digit
  // gives -1, which isoFrom then rejects.
  if (at + 2 > text.size() || text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return -1;
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

std::optional<std::string> isoFrom(int year, int month, int day) {
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  // ok() rejects impossible dates such as month 13 or 30 February, so "30/02/2024" gives nothing.
  if (!date.ok()) return std::nullopt;
  char text[11];
  // yearAt yields at most 9999, so the ten characters and the terminator fit in 11 bytes.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
  return std::string(text);
}

int yearAt(std::string_view text, std::size_t at) {
  const int high = twoDigits(text, at), low = twoDigits(text, at + 2);
  return high < 0 || low < 0 ? -1 : high * 100 + low;
}

}  // namespace

std::optional<std::string> isoDate(std::string_view text) {
  if (text.size() != 10) return std::nullopt;
  if (text[4] == '-' && text[7] == '-') return isoFrom(yearAt(text, 0), twoDigits(text, 5), twoDigits(text, 8));
  // The day-first layout is reordered: "07/03/2024" becomes "2024-03-07".
  if (text[2] == '/' && text[5] == '/') return isoFrom(yearAt(text, 6), twoDigits(text, 3), twoDigits(text, 0));
  return std::nullopt;
}

std::string numberText(double value) {
  char buffer[32];
  // to_chars with no format writes the shortest text that reads back exactly, and 32 bytes holds
  // any double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

int leadingNumber(TextView text) {
  const TextView trimmed = trimSpacesView(text);
  int value = 0;
  // The value < 100000 bound stops the sum before int can overflow. Reading ends at the first
  // non-digit, so "4 scr" gives 4 and "" gives 0.
  for (std::size_t p = 0; p < trimmed.size() && trimmed[p] >= u'0' && trimmed[p] <= u'9' && value < 100000; ++p)
    value = value * 10 + (trimmed[p] - u'0');
  return value;
}

TipNumbers tipNumbers(const RaceReport& report) {
  TipNumbers tips;
  for (int r : tipPositions(report)) {
    const RunnerRow& row = report.runners[static_cast<std::size_t>(r)];
    tips.numbers += (tips.numbers.empty() ? "" : " ") + std::to_string(leadingNumber(row.rowText));
    std::string name = toUtf8(namePart(row.horseName));
    // A separator inside a name is replaced so that namesIn splits the joined text into exactly
    // one name per tip.
    std::replace(name.begin(), name.end(), kNameSeparator, ' ');
    if (!tips.names.empty()) tips.names += kNameSeparator;
    tips.names += name;
  }
  return tips;
}

std::vector<std::string> namesIn(std::string_view names) {
  std::vector<std::string> out;
  // Empty text yields no names, not one empty name.
  if (names.empty()) return out;
  std::size_t p = 0;
  for (std::size_t end; (end = names.find(kNameSeparator, p)) != std::string_view::npos; p = end + 1)
    out.emplace_back(names.substr(p, end - p));
  out.emplace_back(names.substr(p));
  return out;
}

std::string runnerNumbersText(const RaceReport& report) {
  std::vector<int> numbers;
  for (const RunnerRow& row : report.runners) numbers.push_back(leadingNumber(row.rowText));
  return joined(numbers);
}

std::string scratchedText(const RaceReport& report) {
  std::vector<int> numbers;
  for (const RunnerRow& row : report.runners)
    if (isScratched(row.rowText)) numbers.push_back(leadingNumber(row.rowText));
  return joined(numbers);
}

std::string resultProblem(const RaceResult& result, std::string_view runnerNumbers, std::string_view scratched) {
  // Text that cannot be read counts as no runners, so any placed runner is then reported as not in
  // the race.
  const std::vector<int> runners = numbersIn<int>(runnerNumbers).value_or(std::vector<int>{});
  const std::vector<int> out = numbersIn<int>(scratched).value_or(std::vector<int>{});
  std::size_t placed = 0;
  for (const std::vector<int>& group : result.placings) {
    for (int n : group) {
      if (std::find(runners.begin(), runners.end(), n) == runners.end())
        return "runner " + std::to_string(n) + " is not in the race";
      if (std::find(out.begin(), out.end(), n) != out.end()) return "runner " + std::to_string(n) + " was scratched";
      ++placed;
    }
  }
  // Starters must lie between the placed count and the runner count: with 3 placed and 10 runners,
  // 3 to 10 fits.
  if (result.starters < static_cast<int>(placed) || result.starters > static_cast<int>(runners.size()))
    return "starters " + std::to_string(result.starters) + " do not fit a race of " +
           std::to_string(runners.size()) + " runners with " + std::to_string(placed) + " placed";
  // Written as !(x > 0) so that NaN is rejected too.
  if (result.winDividend && !(*result.winDividend > 0.0)) return "the win dividend is not above 0";
  if (result.placeDividends.size() > placed) return "more place dividends than placed runners";
  for (double d : result.placeDividends)
    if (!(d > 0.0)) return "a place dividend is not above 0";
  return {};
}

bool sameMeeting(std::string_view query, std::string_view link, std::string_view name) {
  const Text wanted = lowerCase(trimSpacesView(fromUtf8(query)));
  // The query and the name are trimmed, but the link is compared as kept.
  return wanted == lowerCase(fromUtf8(link)) || wanted == lowerCase(trimSpacesView(fromUtf8(name)));
}

void rerate(RaceLine& line, const std::vector<RunnerRow>& runners, const RatingWeights& weights) {
  RaceReport report;
  report.runners = runners;
  // computeTips fills report.breakdown, which tipNumbers reads through tipPositions, so this call
  // must come first.
  report.tips = computeTips(report.runners, report.breakdown, weights);
  const TipNumbers tips = tipNumbers(report);
  line.tips = numbersIn<int>(tips.numbers).value_or(std::vector<int>{});
  line.tipNames = namesIn(tips.names);
  line.scratched = numbersIn<int>(scratchedText(report)).value_or(std::vector<int>{});
}

std::string todayIso() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r writes into the caller's tm rather than shared static storage.
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

}  // namespace placewise
