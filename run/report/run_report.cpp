// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/run_report.h"

#include <cstring>
#include <string_view>

#include "base/replacing_file.h"
#include "run/report/report_path.h"

namespace varevor {

bool WriteRunReport(const std::filesystem::path& path, const ReportProducer& produce,
                    std::string& error) {
    // A rename replaces any entry of the name: a link, a directory or a
    // device in its place stays as it is.
    error = NotARegularFileRefusal(path);
    if (!error.empty()) return false;
    ReplacingFile file(path);
    produce([&file](std::string_view piece) { file.Write(piece); });
    const int failure = file.Commit(true);
    if (failure == 0) return true;
    error = std::strerror(failure);
    return false;
}

bool WriteRunReport(const std::filesystem::path& path, const std::string& text,
                    std::string& error) {
    return WriteRunReport(
        path, [&text](const ReportWriter& write) { write(text); }, error);
}

}  // namespace varevor
