// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the command line speaks: messages on stderr as "Title: text", reports
// written whole to stdout, and the check that stdout took what it was given.

#include <string>
#include <string_view>

#include "run/report/run_report.h"

namespace varevor {

void PrintMessage(std::string_view title, std::string_view text);

// Whether PrintMessage colours its titles ("Error", "Warning"): set once,
// after the parse has read --color, for every message that follows.
void SetMessageColour(bool on);

// An error of one line that carries text the user gave (a path, a preset
// name): a line feed in that text is shown escaped as well, so that it can
// neither act on the terminal nor split the message.
void PrintError(std::string_view text);

// Writes a report to stdout, after whatever stdout holds already; the
// error text, or empty.
std::string WriteToStandardOutput(const ReportProducer& produce);

// What was printed on stdout must have arrived: a full disk or a closed pipe
// behind it is an error, not a success with nothing written. Returns `code`,
// or the failure's code when stdout failed a run that had gone well.
int CheckStandardOutput(int code);

}  // namespace varevor
