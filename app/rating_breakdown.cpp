// The breakdown table's cells come straight from the tip engine's figures;
// nothing here rates a runner.
#include "app/rating_breakdown.hpp"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "app/window_chances.hpp"
#include "app/cell_tooltips.hpp"
#include "app/window_keys.hpp"
#include "tips/meeting_sheet.hpp"
#include "readers/numeric_value.hpp"
#include "tips/ranking.hpp"

namespace placewise {
namespace {

// One header per Column, in the enum's order; the empty entry is the Bar column's, which has a
// tooltip but no title.
constexpr const char* kHeaders[RatingBreakdownModel::ColumnCount] = {
    "#.", "Horse Name", "Scr.", "Form", "Form Figure", "Weight", "Weight (kg)", "Weight Term",
    "Barrier", "Barrier Figure", "Rating", "", "Rating rank", "Win", "Chance", "Place chance", "Price"};

QString qText(TextView text) { return QString::fromStdU16String(Text(trimSpacesView(text))); }

// Figures show two decimals in the table; the tooltip has the exact value.
QString shownFigure(float value) { return QString::number(static_cast<double>(value), 'f', 2); }

// The five columns whose cells are float figures of a RunnerRating; they are shown with two
// decimals, and the tooltip shows the exact value.
bool isFigureColumn(int column) {
  using M = RatingBreakdownModel;
  return column == M::FormFigure || column == M::WeightKg || column == M::WeightTerm ||
         column == M::BarrierFigure || column == M::Rating;
}

// The default branch returns the rating, so any column isFigureColumn does not accept would read
// as Rating; callers check isFigureColumn first.
float figureOf(const RunnerRating& r, int column) {
  switch (column) {
    case RatingBreakdownModel::FormFigure: return r.formFigure;
    case RatingBreakdownModel::WeightKg: return r.weightKg;
    case RatingBreakdownModel::WeightTerm: return r.weightTerm;
    case RatingBreakdownModel::BarrierFigure: return r.barrierFigure;
    default: return r.rating;
  }
}

bool isChanceColumn(int column) {
  using M = RatingBreakdownModel;
  return column == M::Chance || column == M::PlaceChance || column == M::Price;
}

// Chance maps to Win, PlaceChance to Place, and every other column to Price; only columns
// isChanceColumn accepts are passed in.
ChanceColumn chanceColumn(int column) {
  using M = RatingBreakdownModel;
  return column == M::Chance ? ChanceColumn::Win : column == M::PlaceChance ? ChanceColumn::Place : ChanceColumn::Price;
}

float drawn(float term) { return term > 0.0f ? term : 0.0f; }

// Negative terms count as 0: form 2.5, weight -1.0 and barrier 0.5 give a bar length of 3.0.
float barLength(const RunnerRating& r) { return drawn(r.formFigure) + drawn(r.weightTerm) + drawn(r.barrierFigure); }

// A runner counts as tipped when the engine gave it a Win figure; such rows are bold and their
// bars fully coloured.
bool isTipped(const RunnerRating& r) { return r.win.has_value(); }

QString noFormNote(float largestFormFigure) {
  return QStringLiteral("No form: this runner has not raced, and took the field's largest form figure, %1.")
      .arg(shownFigure(largestFormFigure));
}

QString barLegend() {
  return QStringLiteral(
      "The bar shows the rating's three terms end to end: form (blue), weight (orange) and barrier (green); "
      "the shorter the bar, the better the runner.");
}

// The column is the runner's order by rating, which a recorded race shows
// right under its finish: the two must not be taken for each other.
QString rankExplanation() {
  return QStringLiteral(
      "The runner's rank by rating in this field: 1st is the best rated, the first tip. Not where it finished.");
}

}  // namespace

QString ratingExplanationText() { return QString::fromStdU16String(Text(ratingExplanation())); }

void setUpRowTable(QTableView* table) {
  table->verticalHeader()->hide();
  table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setWordWrap(false);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->setItemDelegate(new CutTextTooltips(table));
  // Tab goes on to the next control; the arrow keys move between rows.
  table->setTabKeyNavigation(false);
  copyRowsOnCopyKey(table);
}

QColor formTermColour() { return {0x3B, 0x6E, 0xA8}; }
QColor weightTermColour() { return {0xE0, 0x8A, 0x2E}; }
QColor barrierTermColour() { return {0x4C, 0x9A, 0x52}; }

// The reset tells attached views to drop every cached row. longestBar_ is taken from unscratched
// runners only, so a scratched runner never sets the scale. If every runner is scratched or every
// term is at most 0, it stays 0, and the delegate then draws no coloured bar.
void RatingBreakdownModel::setRace(const RaceReport& report) {
  beginResetModel();
  runners_ = report.runners;
  breakdown_ = report.breakdown;
  // An empty report gets default chances instead of asking windowChances about a race with no
  // runners.
  chances_ = report.runners.empty() ? ShownChances{} : windowChances(report);
  longestBar_ = 0.0f;
  for (const RunnerRating& r : breakdown_.runners)
    if (!r.scratched) longestBar_ = std::max(longestBar_, barLength(r));
  endResetModel();
}

void RatingBreakdownModel::clear() { setRace({}); }

int RatingBreakdownModel::rowCount(const QModelIndex& parent) const {
  // A flat table: any valid parent has no children.
  return parent.isValid() ? 0 : static_cast<int>(runners_.size());
}

int RatingBreakdownModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

// The engine rates no runner of a field it cannot rate (a form too long).
const RunnerRating* RatingBreakdownModel::rating(int row) const {
  const auto r = static_cast<std::size_t>(row);
  // The breakdown can hold fewer runners than runners_. Rows past its end get null and show only
  // the runner's own columns.
  return r < breakdown_.runners.size() ? &breakdown_.runners[r] : nullptr;
}

// The row must be in range, since it is not checked here. Chances are looked up by the runner
// number read from rowText, and a scratched runner has none.
const RunnerChance* RatingBreakdownModel::chance(int row) const {
  const RunnerRow& runner = runners_[static_cast<std::size_t>(row)];
  return isScratched(runner.rowText) ? nullptr : chances_.of(static_cast<int>(numericValue(runner.rowText)));
}

std::optional<RunnerChance> RatingBreakdownModel::chanceAt(int row) const {
  // Range-checked wrapper: priceSelectedRunner passes -1 when no row is current, which gives
  // nullopt.
  if (row < 0 || row >= rowCount()) return std::nullopt;
  const RunnerChance* c = chance(row);
  return c ? std::optional<RunnerChance>(*c) : std::nullopt;
}

// Chance columns come first because they need no rating. The runner's own text columns follow, and
// the rating columns, which are empty for an unrated runner, come last.
QVariant RatingBreakdownModel::display(int row, int column) const {
  const RunnerRow& runner = runners_[static_cast<std::size_t>(row)];
  if (isChanceColumn(column)) {
    const RunnerChance* c = chance(row);
    if (!c) return {};
    return column == Chance ? chancePercent(c->win) : column == PlaceChance ? chancePercent(c->place) : ratedPriceText(c->win);
  }
  switch (column) {
    case Number: return qText(runner.rowText);
    case Name: return qText(runner.horseName);
    case Form: return isBlankForm(runner.form) ? QString() : qText(runner.form);
    case Weight: return qText(runner.weight);
    case Barrier: return qText(runner.barrier);
    default: break;
  }
  const RunnerRating* r = rating(row);
  if (!r) return {};
  if (isFigureColumn(column)) return shownFigure(figureOf(*r, column));
  switch (column) {
    case Scratched: return r->scratched ? QStringLiteral("scr") : QString();
    case RatingRank:
      // A place of 0 or below means no rank, and the cell stays empty; a place of 2 shows as 2
      // followed by ordinalSuffix(2).
      if (r->place <= 0) return {};
      return QString::number(r->place) + qText(ordinalSuffix(static_cast<std::int16_t>(r->place)));
    // A Win of 37 shows as 37%; a runner without one shows nothing.
    case Win: return r->win ? QString::number(*r->win) + QLatin1Char('%') : QString();
    default: return {};
  }
}

QVariant RatingBreakdownModel::data(const QModelIndex& index, int role) const {
  // The row bound is checked here because display and chance index runners_ without checking.
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int column = index.column();
  const RunnerRating* r = rating(index.row());
  switch (role) {
    case Qt::DisplayRole: return display(index.row(), column);
    case Qt::ToolTipRole:
      // The figure tooltip carries the unrounded value that the two-decimal cell hides.
      if (r && isFigureColumn(column)) return QString::fromStdString(figureText(figureOf(*r, column)));
      if (r && r->blankForm && column == Form) return noFormNote(breakdown_.largestFormFigure);
      if (column == Bar) return barLegend();
      if (isChanceColumn(column)) return chanceColumnTip(chanceColumn(column), chances_);
      return {};
    case Qt::TextAlignmentRole:
      if (isFigureColumn(column) || isChanceColumn(column) || column == Win || column == RatingRank)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case Qt::ForegroundRole:
      // Scratched rows take the palette's disabled text brush, so the whole row reads greyed.
      if (r && r->scratched) return QApplication::palette().brush(QPalette::Disabled, QPalette::Text);
      return {};
    case Qt::FontRole:
      if (r && isTipped(*r)) {
        QFont bold = QApplication::font();
        bold.setBold(true);
        return bold;
      }
      return {};
    case BarRole:
      // Only the Bar column of a rated runner carries a RatingBar; the delegate draws the
      // background alone for the rest.
      if (!r || column != Bar) return {};
      return QVariant::fromValue(RatingBar{r->formFigure, r->weightTerm, r->barrierFigure, longestBar_,
                                           r->scratched, isTipped(*r)});
    default: return {};
  }
}

QVariant RatingBreakdownModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only horizontal headers inside the column range get text; the vertical header is hidden by
  // setUpRowTable.
  if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromLatin1(kHeaders[section]);
  if (role == Qt::ToolTipRole) {
    // Win and Rating share one explanation. Chance column tips depend on chances_ and so change
    // with each race set.
    if (section == Win || section == Rating) return ratingExplanationText();
    if (section == Bar) return barLegend();
    if (isChanceColumn(section)) return chanceColumnTip(chanceColumn(section), chances_);
    if (section == RatingRank) return rankExplanation();
  }
  return {};
}

void RatingBarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // The style's own cell, with its selection and hover, is drawn first with the text cleared, and
  // the bar is painted over it.
  QStyleOptionViewItem background = option;
  initStyleOption(&background, index);
  background.text.clear();
  QStyle* style = option.widget ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);

  const QVariant value = index.data(RatingBreakdownModel::BarRole);
  if (!value.canConvert<RatingBar>()) return;
  const RatingBar bar = value.value<RatingBar>();
  // The bar is inset 4 px on every side, so a cell 8 px wide or narrower draws no bar.
  const QRectF area = QRectF(option.rect).adjusted(4, 4, -4, -4);
  if (area.width() <= 0 || area.height() <= 0) return;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing, false);
  if (bar.scratched) {
    painter->fillRect(area, option.palette.brush(QPalette::Disabled, QPalette::Mid));
  } else if (bar.longest > 0.0f) {
    qreal left = area.left();
    const std::pair<float, QColor> terms[] = {
        {bar.form, formTermColour()}, {bar.weight, weightTermColour()}, {bar.barrier, barrierTermColour()}};
    for (const auto& [term, colour] : terms) {
      // Each term's width is the area width times drawn(term)/longest. With a 200 px area, longest
      // 4 and terms 2, 1 and 1, the segments are 100, 50 and 50 px. Because longest is the field's
      // maximum over unscratched runners, a bar never overruns the area.
      const qreal width = area.width() * static_cast<qreal>(drawn(term) / bar.longest);
      // Untipped runners get lighter shades of the same three colours.
      painter->fillRect(QRectF(left, area.top(), width, area.height()), bar.tipped ? colour : colour.lighter(135));
      left += width;
    }
  }
  painter->restore();
}

QSize RatingBarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The minimum width is 160 px, so the bar stays readable when the header sizes the section to
  // its contents.
  size.setWidth(std::max(size.width(), 160));
  return size;
}

RatingBreakdownView::RatingBreakdownView(QWidget* parent) : QWidget(parent) {
  lblRace = new QLabel(this);
  lblRace->setObjectName(QStringLiteral("lblRace"));
  lblRace->setStyleSheet(QStringLiteral("font-weight: bold"));
  lblRace->setTextFormat(Qt::PlainText);
  lblReason = new QLabel(this);
  lblReason->setObjectName(QStringLiteral("lblReason"));
  lblReason->setTextFormat(Qt::PlainText);
  lblReason->setWordWrap(true);
  lblReason->hide();
  model_ = new RatingBreakdownModel(this);
  tblBreakdown = new QTableView(this);
  tblBreakdown->setObjectName(QStringLiteral("tblBreakdown"));
  tblBreakdown->setModel(model_);
  // A column delegate takes precedence over the table-wide one that setUpRowTable installs, so the
  // Bar column keeps its bar.
  tblBreakdown->setItemDelegateForColumn(RatingBreakdownModel::Bar, new RatingBarDelegate(tblBreakdown));
  setUpRowTable(tblBreakdown);
  // This must follow setUpRowTable, whose ResizeToContents for every section would otherwise
  // override the Bar column's Stretch.
  tblBreakdown->horizontalHeader()->setSectionResizeMode(RatingBreakdownModel::Bar, QHeaderView::Stretch);
  lblExplanation = new QLabel(ratingExplanationText() + QLatin1Char(' ') + barLegend(), this);
  lblExplanation->setObjectName(QStringLiteral("lblExplanation"));
  lblExplanation->setTextFormat(Qt::PlainText);
  lblExplanation->setWordWrap(true);
  valueCalculator = new ValueCalculator(this);
  // The calculator follows both a change of row and a new race; after a reset the current index
  // may be invalid, and the calculator is then given no runner.
  connect(tblBreakdown->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          &RatingBreakdownView::priceSelectedRunner);
  connect(model_, &QAbstractItemModel::modelReset, this, &RatingBreakdownView::priceSelectedRunner);

  describeControl(lblRace, QStringLiteral("Race"), QStringLiteral("The race whose runners the breakdown lists"));
  describeControl(lblReason, QStringLiteral("Why no tips"), QStringLiteral("Why the race has no tips"));
  describeControl(tblBreakdown, QStringLiteral("Rating breakdown"),
                  QStringLiteral("Every runner with the figures its rating was made from; Ctrl+C copies the "
                                 "selected rows"));
  describeControl(lblExplanation, QStringLiteral("How ratings are made"), lblExplanation->text());

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(lblRace);
  layout->addWidget(lblReason);
  layout->addWidget(tblBreakdown, 1);
  layout->addWidget(lblExplanation);
  layout->addWidget(valueCalculator);
}

void RatingBreakdownView::priceSelectedRunner() {
  // No current index gives row -1, an empty name and no chances.
  const int row = tblBreakdown->currentIndex().isValid() ? tblBreakdown->currentIndex().row() : -1;
  const QString name = row >= 0 ? model_->index(row, RatingBreakdownModel::Name).data().toString() : QString();
  const ShownChances& chances = model_->chances();
  valueCalculator->setRunner(name, model_->chanceAt(row),
                             chances.unavailable.empty() ? QString() : QString::fromStdString(chances.unavailable));
}

void RatingBreakdownView::showRace(const QString& title, const RaceReport& report, const QString& reason) {
  lblRace->setText(title);
  lblReason->setText(reason);
  // An empty reason hides the label, so no blank line is left under the title.
  lblReason->setVisible(!reason.isEmpty());
  model_->setRace(report);
}

void RatingBreakdownView::showMessage(const QString& title, const QString& message) {
  // The empty report clears the table, and the message takes the reason label's place.
  showRace(title, {}, message);
}

}  // namespace placewise
