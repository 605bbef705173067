// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/report/passed_over_text.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "run/escape_text.h"

namespace varevor {
namespace {

// Extensions named in the text; the rest are counted together.
constexpr std::size_t kExtensionsNamed = 3;

// Only exactly 1 takes the singular. Callers check that their count is above zero first, so "0
// files" is not written.
std::string Count(int count, const char* singular, const char* plural) {
    return std::to_string(count) + " " + (count == 1 ? singular : plural);
}

// "210 .7z, 6 .txt, 1 .nfo, 1 of another extension", most common first.
std::string ExtensionList(const std::map<std::string, int>& extensions) {
    // The map is ordered by name and cannot be reordered by count, so its entries are copied into
    // a vector for sorting.
    std::vector<std::pair<std::string, int>> byCount(extensions.begin(), extensions.end());
    // Stable over the map's name order: equal counts stay in name order.
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::string text;
    int others = 0;
    for (std::size_t k = 0; k < byCount.size(); ++k) {
        const auto& [extension, count] = byCount[k];
        // From the fourth extension on, only the files are added up. With counts 210, 6, 1 and 1,
        // the last one goes into others and reads "1 of another extension".
        if (k >= kExtensionsNamed) {
            others += count;
            continue;
        }
        if (!text.empty()) text += ", ";
        text += std::to_string(count) + " ";
        // Files without an extension are counted under the empty key. They are put into words,
        // since a lone dot would say nothing.
        if (extension.empty()) {
            text += "without an extension";
        } else {
            text += '.';
            AppendOnOneLine(text, extension);
        }
    }
    if (others > 0) {
        // The comma needs no check for an empty text: others can only grow once three extensions
        // have been written.
        text += ", " + Count(others, "of another extension", "of other extensions");
    }
    return text;
}

}  // namespace

std::string PassedOverText(const PassedOver& passedOver, int unreadableDirectories,
                           const LookFurther& hints) {
    std::string text;
    // Puts the comma between parts only, so the text reads correctly whichever part turns out to
    // be the first.
    const auto add = [&text](const std::string& part) {
        if (!text.empty()) text += ", ";
        text += part;
    };
    if (passedOver.otherFiles > 0) {
        add(Count(passedOver.otherFiles, "file whose extension is not enabled",
                  "files whose extension is not enabled") +
            " (" + ExtensionList(passedOver.extensions) + ")");
    }
    if (passedOver.subdirectories > 0) {
        std::string part =
            Count(passedOver.subdirectories, "folder not entered", "folders not entered");
        // Without a hint for subfolders the part is just the count. The pronoun follows the number
        // of folders: "enters it" for 1, "enters them" for 3.
        if (!hints.subfolders.empty()) {
            part += " (" + hints.subfolders +
                    (passedOver.subdirectories == 1 ? " enters it)" : " enters them)");
        }
        add(part);
    }
    if (passedOver.destinationFolders > 0) {
        add("1 folder that is the destination, which is never scanned");
    }
    if (unreadableDirectories > 0) {
        add(Count(unreadableDirectories, "folder that could not be read",
                  "folders that could not be read"));
    }
    if (passedOver.otherMembers > 0) {
        add(Count(passedOver.otherMembers, "file in a merged archive not taken",
                  "files in merged archives not taken") +
            " (notes, pictures, files in folders of an archive)");
    }
    if (passedOver.otherContainers > 0) {
        add(Count(passedOver.otherContainers,
                  "dump left out for the same dump in a preferred container",
                  "dumps left out for the same dumps in preferred containers"));
    }
    if (passedOver.referencedFiles > 0) {
        // Not left out as the others are: scored as part of their sheet.
        if (!text.empty()) text += "; ";
        text += passedOver.referencedFiles == 1
                    ? std::string("1 file named by a sheet, which travels with it")
                    : std::to_string(passedOver.referencedFiles) +
                          " files named by sheets, which travel with them";
    }
    return text;
}

std::string NothingFoundText(int found, const PassedOver& passedOver, int unreadableDirectories,
                             const std::string& source, const LookFurther& hints) {
    // Only files with other extensions and folders not entered lead to the warning; the other
    // counts alone give an empty text. One of the two being above zero also means that
    // PassedOverText below has something to say after the label.
    if (found != 0 || (passedOver.otherFiles == 0 && passedOver.subdirectories == 0)) return {};
    std::string text = "Found no file to sort in " + source + ". " + PASSED_OVER_LABEL + ": " +
                       PassedOverText(passedOver, unreadableDirectories, hints) + "\n";
    // Each way must begin with a lower-case ASCII letter, because the first one gets its capital
    // below.
    std::vector<std::string> ways;
    if (passedOver.subdirectories > 0 && !hints.subfolders.empty()) {
        ways.push_back("sort with " + hints.subfolders + " to look into the folders");
    }
    if (passedOver.otherFiles > 0 && !hints.extensions.empty()) {
        ways.push_back("enable their extensions in " + hints.extensions + " to sort the files");
    }
    // With no hint to offer, the text still tells what was passed over, and the advice line is
    // left off.
    if (ways.empty()) return text;
    std::string advice;
    for (const std::string& way : ways) advice += (advice.empty() ? "" : "; ") + way;
    // Turns "sort with" into "Sort with": 's' - 'a' + 'A' is 'S'. The return above ensures that
    // advice has a first character.
    advice[0] = static_cast<char>(advice[0] - 'a' + 'A');
    return text + advice + "\n";
}

}  // namespace varevor
