// Prices are read the same whatever the regional settings (a full stop for
// the decimals); the sums are the chances library's.
#include "app/value_calculator.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLocale>

#include "app/window_keys.hpp"
#include "chances/value.hpp"
#include "record/figure_text.hpp"

namespace placewise {
namespace {

// The C locale is used so a full stop is always the decimal sign, whatever the user's regional
// settings. Surrounding spaces are trimmed first. An empty field or text that is not a number
// gives no price.
std::optional<double> priceIn(const QLineEdit* edit) {
  bool ok = false;
  const double price = QLocale::c().toDouble(edit->text().trimmed(), &ok);
  if (!ok) return std::nullopt;
  return price;
}

// Zero and positive shares get a leading plus sign. A negative share gets none added here, so its
// sign comes from percentText alone.
QString signedPercent(double share) {
  return (share >= 0.0 ? QStringLiteral("+") : QString()) + QString::fromStdString(percentText(share));
}

QString betText(const QString& name, const BetValue& bet) {
  return QStringLiteral("%1: edge %2, stake %3 of the bank")
      .arg(name, signedPercent(bet.edge), QString::fromStdString(fixedText(bet.stake * 100.0, 2)) + QLatin1Char('%'));
}

}  // namespace

// Each fraction is stored as item data (0.25 or 0.2), and showValue reads it back with
// currentData. Any edit of the two price fields or the fraction recomputes the label. The final
// showValue call gives the label its prompt before any runner is set.
ValueCalculator::ValueCalculator(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("valueCalculator"));
  txtWinPrice = new QLineEdit(this);
  txtWinPrice->setObjectName(QStringLiteral("txtWinPrice"));
  txtWinPrice->setPlaceholderText(QStringLiteral("win price, e.g. 5.00"));
  txtPlacePrice = new QLineEdit(this);
  txtPlacePrice->setObjectName(QStringLiteral("txtPlacePrice"));
  txtPlacePrice->setPlaceholderText(QStringLiteral("place price, or the fraction"));
  cmbFraction = new QComboBox(this);
  cmbFraction->setObjectName(QStringLiteral("cmbFraction"));
  cmbFraction->addItem(QStringLiteral("\u00bc the odds"), 0.25);
  cmbFraction->addItem(QStringLiteral("\u2155 the odds"), 0.2);
  lblValue = new QLabel(this);
  lblValue->setObjectName(QStringLiteral("lblValue"));
  lblValue->setTextFormat(Qt::PlainText);
  lblValue->setWordWrap(true);
  auto* prices = new QHBoxLayout;
  prices->addWidget(new QLabel(QStringLiteral("Bookmaker's price"), this));
  prices->addWidget(txtWinPrice);
  prices->addWidget(txtPlacePrice);
  prices->addWidget(cmbFraction);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(prices);
  layout->addWidget(lblValue);
  describeControl(txtWinPrice, QStringLiteral("Win price"),
                  QStringLiteral("A bookmaker's decimal win price for the runner selected, the stake included"));
  describeControl(txtPlacePrice, QStringLiteral("Place price"),
                  QStringLiteral("A bookmaker's decimal place price; empty to take the each-way fraction"));
  describeControl(cmbFraction, QStringLiteral("Each-way fraction"),
                  QStringLiteral("The share of the win odds a place pays when no place price is typed"));
  describeControl(lblValue, QStringLiteral("Value"),
                  QStringLiteral("The edge of the win, place and each-way bets, and a quarter-Kelly stake"));
  connect(txtWinPrice, &QLineEdit::textChanged, this, &ValueCalculator::showValue);
  connect(txtPlacePrice, &QLineEdit::textChanged, this, &ValueCalculator::showValue);
  connect(cmbFraction, &QComboBox::currentIndexChanged, this, &ValueCalculator::showValue);
  showValue();
}

// Only the runner changes here; the typed prices and the chosen fraction stay, and are priced
// again for the new runner.
void ValueCalculator::setRunner(const QString& name, std::optional<RunnerChance> chance, const QString& unavailable) {
  name_ = name;
  chance_ = chance;
  unavailable_ = unavailable;
  showValue();
}

void ValueCalculator::showValue() {
  // The fraction is only used when no place price is typed, so the box is disabled whenever the
  // place field has text.
  cmbFraction->setEnabled(txtPlacePrice->text().trimmed().isEmpty());
  // Without chances the label shows the reason given to setRunner, or a prompt when no reason was
  // given.
  if (!chance_) {
    lblValue->setText(unavailable_.isEmpty() ? QStringLiteral("Select a runner to price a bet on it.") : unavailable_);
    return;
  }
  const std::optional<double> win = priceIn(txtWinPrice);
  // An empty place field means "use the fraction". A place field with text that cannot be read
  // blocks the result, because placeTyped is true while place is empty; it never falls back to the
  // fraction silently.
  const std::optional<double> place = txtPlacePrice->text().trimmed().isEmpty() ? std::nullopt : priceIn(txtPlacePrice);
  const bool placeTyped = !txtPlacePrice->text().trimmed().isEmpty();
  const std::optional<EachWayValue> value =
      win && (!placeTyped || place) ? betValue(chance_->win, chance_->place, *win, place, cmbFraction->currentData().toDouble())
                                    : std::nullopt;
  // The prompt covers three cases: an unreadable win price, an unreadable typed place price, or no
  // value from betValue.
  if (!value) {
    lblValue->setText(QStringLiteral("%1: type a decimal price above 1 (the stake included).").arg(name_));
    return;
  }
  lblValue->setText(QStringLiteral("%1 (place price %2)\n%3\n%4\n%5")
                        .arg(name_, QString::fromStdString(fixedText(value->placePrice, 2)), betText(QStringLiteral("Win"), value->win),
                             betText(QStringLiteral("Place"), value->place),
                             betText(QStringLiteral("Each way"), value->eachWay)));
}

}  // namespace placewise
