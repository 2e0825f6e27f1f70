// Name and barrier parts of the runner's "Horse Name (Barrier)" cell.
#include "tips/runner_rows.hpp"

namespace placewise {

namespace {

// Returns a view into the argument, so it lives only as long as that text; namePart and
// assignRunnerRow copy it into owned storage. With no "(" find gives npos and substr takes the
// whole cell.
TextView namePartView(TextView horseNameBarrier) {
  return trimSpacesView(horseNameBarrier.substr(0, horseNameBarrier.find(u'(')));
}

// Works on the last space-separated word only: "NAME (NZ)  (14)" gives the word "(14)" and so
// "14", while "NAME 7x" gives "7x" and so its first character "7".
TextView barrierPartView(TextView horseNameBarrier) {
  const std::size_t lastSpace = horseNameBarrier.rfind(u' ');
  const TextView word = lastSpace == TextView::npos ? horseNameBarrier : horseNameBarrier.substr(lastSpace + 1);
  if (word.size() >= 3 && word.front() == u'(' && word.back() == u')') return word.substr(1, word.size() - 2);
  if (word.size() >= 2) return word.substr(word.size() - 2, 1);
  return word;
}

}  // namespace

Text namePart(TextView horseNameBarrier) { return Text(namePartView(horseNameBarrier)); }

RunnerRow runnerRow(const RunnerRecord& record) {
  RunnerRow row;
  assignRunnerRow(row, record);
  return row;
}

// Each field is assigned in place rather than rebuilt, and runnerRow goes through here too, so
// both produce the same row.
void assignRunnerRow(RunnerRow& row, const RunnerRecord& record) {
  row.rowText.assign(record.runnerNo);
  row.form.assign(record.form);
  row.horseName.assign(namePartView(record.horseNameBarrier));
  row.jockey.assign(record.jockey);
  row.weight.assign(record.weight);
  row.barrier.assign(barrierPartView(record.horseNameBarrier));
}

}  // namespace placewise
