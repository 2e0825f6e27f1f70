// Both dialogs only lay out what the record gives and hand what is typed to
// the record's own reading of a result, which is kept off the window thread.
#include "app/record_dialogs.hpp"

#include <QFormLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/window_task.hpp"
#include "app/window_fit.hpp"
#include "app/window_keys.hpp"
#include "record/race_details.hpp"
#include "record/record_numbers.hpp"
#include "record/results_csv.hpp"

namespace placewise {
namespace {

QString qText(const std::string& utf8) { return QString::fromStdString(utf8); }

// A label shown exactly as its text is given, never read as rich text; it wraps long lines, lets
// the text be selected and copied, and can be found by its object name.
QLabel* plainLabel(const char* name) {
  auto* label = new QLabel;
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// The dialog deletes itself when closed, so the window can create it with new, show it and keep no
// pointer to it.
RecordRaceDialog::RecordRaceDialog(const RecordedRace& race, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmRecordRace"));
  setAttribute(Qt::WA_DeleteOnClose);
  const RecordedRaceText text = recordedRaceText(race);
  setWindowTitle(QStringLiteral("Recorded race: ") + qText(text.title));
  auto* title = plainLabel("lblTitle");
  title->setText(qText(text.title));
  title->setStyleSheet(QStringLiteral("font-weight: bold"));
  lblFirstTips = plainLabel("lblFirstTips");
  lblFirstTips->setText(QStringLiteral("Tips as first shown: ") + qText(text.firstTips));
  lblLatestTips = plainLabel("lblLatestTips");
  lblLatestTips->setText(QStringLiteral("Tips as last shown: ") + qText(text.latestTips));
  // Hidden when the record holds no later tips, so a race whose tips never changed shows one line
  // of tips.
  lblLatestTips->setVisible(!text.latestTips.empty());
  lblResult = plainLabel("lblResult");
  lblResult->setText(QStringLiteral("Result: ") + qText(text.result));
  breakdown = new RatingBreakdownView;
  breakdown->showRace(qText(text.title), race.race.report, QString::fromStdString(noTipsReason(race.race.report)));
  breakdown->lblRace->hide();  // the title stands above the tips instead
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close);
  // Close rejects the dialog; with WA_DeleteOnClose set above, closing it also deletes it.
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  describeControl(title, QStringLiteral("Race"), QStringLiteral("The recorded race: date, meeting, race and track"));
  describeControl(lblFirstTips, QStringLiteral("Tips as first shown"), QStringLiteral("The three tips as first shown"));
  describeControl(lblLatestTips, QStringLiteral("Tips as last shown"),
                  QStringLiteral("The three tips as last shown, after a late scratching changed them"));
  describeControl(lblResult, QStringLiteral("Result"), QStringLiteral("The finish, starters and dividends, once known"));
  describeControl(close->button(QDialogButtonBox::Close), QStringLiteral("Close"), QStringLiteral("Closes the race"));

  auto* layout = new QVBoxLayout(this);
  for (QLabel* line : {title, lblFirstTips, lblLatestTips, lblResult}) layout->addWidget(line);
  // With a stretch of 1 the breakdown takes all the height left over, while the four lines above
  // keep their own height.
  layout->addWidget(breakdown, 1);
  layout->addWidget(close);
  fitWindow(this, QSize(960, 620));
}

// Only the record's file and the race id are kept, not the race; the write on OK opens the store
// again by the file. The dialog does not delete itself: the window that opens it sets
// WA_DeleteOnClose.
ResultEntryDialog::ResultEntryDialog(std::filesystem::path file, const RecordedRace& race, QWidget* parent)
    : QDialog(parent), file_(std::move(file)), raceId_(race.id) {
  setObjectName(QStringLiteral("frmEnterResult"));
  setWindowTitle(QStringLiteral("Result of ") + qText(recordedRaceText(race).title));
  const auto edit = [](const char* name, const QString& hint) {
    auto* line = new QLineEdit;
    line->setObjectName(QString::fromLatin1(name));
    line->setPlaceholderText(hint);
    return line;
  };
  txtPlacings = edit("txtPlacings", QStringLiteral("4 7 1 9, a dead heat as 4 7=1"));
  txtStarters = edit("txtStarters", QStringLiteral("runners that started"));
  txtWinDividend = edit("txtWinDividend", QStringLiteral("optional, per unit: 5.4; a dead heat for the win: 5.5 3.9"));
  txtPlaceDividends = edit("txtPlaceDividends", QStringLiteral("optional, in finishing order: 1.9 2.1 3"));
  lblRace = plainLabel("lblRace");
  lblRace->setText(qText(recordedRaceText(race).title));
  lblRace->setStyleSheet(QStringLiteral("font-weight: bold"));
  lblProblem = plainLabel("lblProblem");
  buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
  // OK goes to this class's accept, not QDialog's, so nothing closes before the fields are read
  // and the result is written.
  connect(buttons, &QDialogButtonBox::accepted, this, &ResultEntryDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A race that already has a result opens with its four fields filled in from it.
  if (race.result) fillFrom(*race.result);

  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Placings"), txtPlacings);
  form->addRow(QStringLiteral("Starters"), txtStarters);
  form->addRow(QStringLiteral("Win dividend"), txtWinDividend);
  form->addRow(QStringLiteral("Place dividends"), txtPlaceDividends);
  describeFields();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblRace);
  layout->addLayout(form);
  layout->addWidget(lblProblem);
  layout->addWidget(buttons);
  // The width is fixed at 480 while the height comes from sizeHint, taken after the layout holds
  // every row.
  fitWindow(this, QSize(480, sizeHint().height()));
}

void ResultEntryDialog::describeFields() {
  describeControl(lblRace, QStringLiteral("Race"), QStringLiteral("The race whose result is typed"));
  describeControl(txtPlacings, QStringLiteral("Placings"),
                  QStringLiteral("Runner numbers from first, apart by spaces; = joins a dead heat: 4 7=1"));
  describeControl(txtStarters, QStringLiteral("Starters"), QStringLiteral("How many runners started"));
  describeControl(txtWinDividend, QStringLiteral("Win dividend"), QStringLiteral("Optional: the win dividend per unit"));
  describeControl(txtPlaceDividends, QStringLiteral("Place dividends"),
                  QStringLiteral("Optional: the place dividends per unit, in finishing order"));
  describeControl(lblProblem, QStringLiteral("Problem"), QStringLiteral("Why what was typed is not kept yet"));
  describeControl(buttons->button(QDialogButtonBox::Ok), QStringLiteral("OK"), QStringLiteral("Keeps the result"));
  describeControl(buttons->button(QDialogButtonBox::Cancel), QStringLiteral("Cancel"),
                  QStringLiteral("Closes without keeping anything"));
}

void ResultEntryDialog::fillFrom(const RaceResult& result) {
  txtPlacings->setText(qText(placingsText(result)));
  // The starters are written as a plain number; the placings and the dividends go through the
  // record's own text forms.
  txtStarters->setText(QString::number(result.starters));
  txtWinDividend->setText(qText(numbersText(result.winDividends)));
  txtPlaceDividends->setText(qText(numbersText(result.placeDividends)));
}

// The fields are read on the window thread. A problem is shown under the form and the dialog stays
// open with what was typed. A readable result is written off the window thread, with the buttons
// disabled meanwhile. The dialog closes, emitting accepted, only once the write succeeds.
void ResultEntryDialog::accept() {
  if (writing_) return;
  std::string problem;
  const ResultFields fields{txtPlacings->text().toStdString(), txtStarters->text().toStdString(),
                            txtWinDividend->text().toStdString(), txtPlaceDividends->text().toStdString()};
  const std::optional<RaceResult> result = resultOfFields(fields, problem);
  if (!result) {
    lblProblem->setText(QStringLiteral("Not kept: ") + qText(problem));
    return;
  }
  setWriting(true);
  lblProblem->clear();
  // The work captures copies of the file, the id and the result, never the dialog's members,
  // because it runs off the window thread.
  runThenCallback(
      this,
      [file = file_, id = raceId_, result = *result]() -> std::string {
        try {
          RecordStore(file).addResult(id, result);
          // An empty string stands for success; otherwise the exception's message is handed back
          // as the failure.
          return {};
        } catch (const std::exception& error) {
          return error.what();
        }
      },
      [this](const std::string& failure) {
        setWriting(false);
        // QDialog::accept is called directly, because this class's accept would read the fields
        // and write the result a second time.
        if (failure.empty()) QDialog::accept();
        else lblProblem->setText(QStringLiteral("Not kept: ") + qText(failure));
      });
}

// Cancel and Escape are ignored while a write runs, so the dialog stays open until the write's
// answer arrives.
void ResultEntryDialog::reject() {
  if (!writing_) QDialog::reject();
}

// Both buttons are disabled and the busy pointer is shown while the write runs; both are restored
// when it answers, whether or not it succeeded.
void ResultEntryDialog::setWriting(bool writing) {
  writing_ = writing;
  buttons->setEnabled(!writing);
  if (writing) setCursor(Qt::BusyCursor);
  else unsetCursor();
}

}  // namespace placewise
