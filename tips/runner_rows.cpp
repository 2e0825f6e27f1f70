// Name and barrier parts of the runner's "Horse Name (Barrier)" cell.
#include "tips/runner_rows.hpp"

namespace placewise {

Text namePart(TextView horseNameBarrier) {
  return trimSpaces(horseNameBarrier.substr(0, horseNameBarrier.find(u'(')));
}

Text barrierPart(TextView horseNameBarrier) {
  const std::size_t lastSpace = horseNameBarrier.rfind(u' ');
  const TextView word = lastSpace == TextView::npos ? horseNameBarrier : horseNameBarrier.substr(lastSpace + 1);
  if (word.size() >= 3 && word.front() == u'(' && word.back() == u')') return Text(word.substr(1, word.size() - 2));
  if (word.size() >= 2) return Text(1, word[word.size() - 2]);
  return Text(word);
}

RunnerRow runnerRow(const RunnerRecord& record) {
  return {record.runnerNo, record.form,   namePart(record.horseNameBarrier),
          record.jockey,   record.weight, barrierPart(record.horseNameBarrier)};
}

}  // namespace placewise
