// A meeting sheet on paper or in a PDF: one page per meeting with the date,
// the meeting, every race's tips and a small table of every runner's
// rating, and how the ratings are made.
#pragma once

#include <QPagedPaintDevice>
#include <QString>

#include "tips/meeting_sheet.hpp"

namespace placewise {

// The page of one meeting as rich text (the subset QTextDocument reads).
QString meetingPageHtml(const Text& date, const SheetMeeting& meeting);

// Draws every meeting of `sheet` on a page of its own, shrunk to fit its
// page when it is longer; false when nothing could be drawn (the device
// could not be opened).
bool printMeetingSheet(const MeetingSheet& sheet, QPagedPaintDevice& device);

}  // namespace placewise
