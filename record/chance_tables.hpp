// The record's tables for the chances, as one migration: what each race's
// runners gave the model, the fits, and the chances as shown.
#pragma once

namespace placewise {

inline constexpr const char* kChanceTables = R"sql(
CREATE TABLE chance_inputs (
  race_id INTEGER PRIMARY KEY REFERENCES races (id) ON DELETE CASCADE,
  runners TEXT NOT NULL
);
CREATE TABLE chance_fits (
  id INTEGER PRIMARY KEY,
  fitted_at INTEGER NOT NULL,
  races INTEGER NOT NULL,
  through_date TEXT NOT NULL,
  model TEXT NOT NULL,
  out_of_sample TEXT NOT NULL
);
CREATE TABLE live_chances (
  race_id INTEGER NOT NULL REFERENCES races (id) ON DELETE CASCADE,
  shown_at INTEGER NOT NULL,
  fit_id INTEGER NOT NULL REFERENCES chance_fits (id),
  places_paid INTEGER NOT NULL,
  chances TEXT NOT NULL,
  PRIMARY KEY (race_id, shown_at)
);
)sql";

}  // namespace placewise
