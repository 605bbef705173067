// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/failure_summary.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace varevor {
namespace {

constexpr const char kListHead[] = "These files could not be ";
constexpr const char kIndent[] = "  ";

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string ReasonOf(const std::string& failure) {
    const std::size_t colon = failure.rfind(": ");
    return colon == std::string::npos ? failure : failure.substr(colon + 2);
}

}  // namespace

FailureSummary SummariseFailures(const std::string& text,
                                 const std::vector<std::string>& allFailures) {
    const std::vector<std::string> lines = SplitLines(text);
    const auto head = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind(kListHead, 0) == 0 && !line.empty() && line.back() == ':';
    });
    if (head == lines.end()) return {text, {}};
    auto listEnd = head + 1;
    std::vector<std::string> named;
    for (; listEnd != lines.end() && listEnd->rfind(kIndent, 0) == 0; ++listEnd) {
        const std::string item = listEnd->substr(2);
        if (item.rfind("... and ", 0) != 0) named.push_back(item);
    }
    const std::vector<std::string>& failures = allFailures.empty() ? named : allFailures;

    // Reasons in the order they first occur, with their files.
    std::vector<std::string> order;
    std::map<std::string, std::vector<const std::string*>> byReason;
    for (const std::string& failure : failures) {
        auto& files = byReason[ReasonOf(failure)];
        if (files.empty()) order.push_back(ReasonOf(failure));
        files.push_back(&failure);
    }
    const bool shared = std::any_of(byReason.begin(), byReason.end(),
                                    [](const auto& entry) { return entry.second.size() > 1; });
    if (!shared) return {text, {}};

    FailureSummary summary;
    for (auto line = lines.begin(); line != head + 1; ++line) summary.text += *line + "\n";
    for (const std::string& reason : order) {
        const auto& files = byReason[reason];
        if (files.size() == 1) {
            summary.text += kIndent + *files.front() + "\n";
        } else {
            summary.text += kIndent + std::to_string(files.size()) + " files: " + reason + "\n";
        }
    }
    summary.text += "The names are under Show Details.\n";
    for (auto line = listEnd; line != lines.end(); ++line) summary.text += *line + "\n";
    for (const std::string& failure : failures) summary.details += failure + "\n";
    return summary;
}

}  // namespace varevor
