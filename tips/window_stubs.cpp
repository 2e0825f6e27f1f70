// Placeholders until the race view and the window's tip method land.
#include "app/frmParser.hpp"

namespace placewise {
void frmParser::workoutPlaces() {}
void frmParser::lstRaceName_DblClick() {}
}  // namespace placewise
