// The record window's two dialogs: one recorded race as it was shown (its
// runners, tips and rating breakdown, and its result), read from the record
// alone; and a race's result typed by hand.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <filesystem>

#include "app/rating_breakdown.hpp"
#include "record/record_store.hpp"

namespace placewise {

class RecordRaceDialog : public QDialog {
  Q_OBJECT
 public:
  explicit RecordRaceDialog(const RecordedRace& race, QWidget* parent = nullptr);

  // Controls, each under its own name as objectName.
  QLabel* lblFirstTips = nullptr;
  QLabel* lblLatestTips = nullptr;  // hidden when the tips never changed
  QLabel* lblResult = nullptr;
  RatingBreakdownView* breakdown = nullptr;
};

// Placings ("4 7 1 9", "4 7=1"), starters and the dividends if known, read
// as a results CSV row is read and checked against the recorded runners.
// OK keeps the result, written off the window thread while the buttons
// wait; anything wrong is said under the fields and nothing is kept until
// it is put right.
class ResultEntryDialog : public QDialog {
  Q_OBJECT
 public:
  ResultEntryDialog(std::filesystem::path file, const RecordedRace& race, QWidget* parent = nullptr);

  void accept() override;
  // Closes the dialog unless its result is being written.
  void reject() override;
  bool isWriting() const { return writing_; }

  // Controls, each under its own name as objectName.
  QLabel* lblRace = nullptr;  // the race, named in the body as well as the title
  QLineEdit* txtPlacings = nullptr;
  QLineEdit* txtStarters = nullptr;
  QLineEdit* txtWinDividend = nullptr;
  QLineEdit* txtPlaceDividends = nullptr;
  QLabel* lblProblem = nullptr;
  QDialogButtonBox* buttons = nullptr;

 private:
  void fillFrom(const RaceResult& result);
  void setWriting(bool writing);
  void describeFields();

  const std::filesystem::path file_;
  const long long raceId_;
  bool writing_ = false;
};

}  // namespace placewise
