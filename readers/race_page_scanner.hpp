// Reads a race form page into the race record store.
#pragma once

#include <functional>
#include <string>

#include "readers/race_store.hpp"

namespace placewise {

// Normalises `pageText` in place, then walks its tags and text pieces and
// files cell texts through storeRaceField. `onSecondRule` runs when the scan
// ends at the page's second horizontal rule (the window hides its progress
// bar there). A ScanFailure from the store propagates after ending the scan.
// Returns an empty text.
Text scanRacePage(Text& pageText, RaceRecordStore& store,
                  const std::function<void()>& onSecondRule = {});

// The same over a page saved as code-page bytes (Windows-1252), normalised
// in place: the store ends as scanning fromAnsi(pageBytes) would leave it,
// but only the texts it keeps are decoded.
void scanSavedRacePage(std::string& pageBytes, RaceRecordStore& store,
                       const std::function<void()>& onSecondRule = {});

}  // namespace placewise
