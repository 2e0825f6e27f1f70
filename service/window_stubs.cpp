// Placeholders until the page fetcher and the meeting flows land.
#include "app/frmParser.hpp"
#include "service/html_document.hpp"

namespace placewise {
void frmParser::downloadTRACK(const QString&, const QString&) {}
void frmParser::Parse(const QString&) {}
void frmParser::saveFile(const QString&, const QString&) {}
void frmParser::enterBusyState() {}
void frmParser::leaveBusyState() {}
void frmParser::cmdDownload_Click() {}
void frmParser::cmdPrevious_Click() {}
void frmParser::cmbDateRaces_Click() {}
void frmParser::cmbTrackName_Click() {}
}  // namespace placewise
