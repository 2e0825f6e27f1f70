// The value calculator under a rating breakdown: the punter types a
// bookmaker's decimal win price, and a place price or the each-way
// fraction, for the runner selected; it shows the edge of the win, place
// and each-way bets against the runner's chances and a quarter-Kelly stake.
// Nothing is stored.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <optional>

#include "chances/chance_model.hpp"

namespace placewise {

class ValueCalculator : public QWidget {
  Q_OBJECT
 public:
  explicit ValueCalculator(QWidget* parent = nullptr);

  // The runner the prices are for: its name and chances, or why it has
  // none (`unavailable`); the prices typed stay.
  void setRunner(const QString& name, std::optional<RunnerChance> chance, const QString& unavailable);

  QLineEdit* txtWinPrice = nullptr;
  QLineEdit* txtPlacePrice = nullptr;
  QComboBox* cmbFraction = nullptr;
  QLabel* lblValue = nullptr;

 private:
  void showValue();

  QString name_;
  std::optional<RunnerChance> chance_;
  QString unavailable_;
};

}  // namespace placewise
