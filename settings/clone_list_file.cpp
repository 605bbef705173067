// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/clone_list_file.h"

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <utility>
#include <vector>

#include "settings/regular_file.h"

namespace varevor {
namespace {

using Json = nlohmann::json;

// A broken entry: what it is, for the message.
struct FormatError {
    std::string what;
};

// What the file holds that the reading does not apply, counted per kind in
// the order first met.
class NotApplied {
public:
    // one: "filter on matchString"; many: "filters on matchString"; both
    // followed by what becomes of them.
    void Count(const std::string& one, const std::string& many, const std::string& outcome) {
        for (Kind& kind : kinds_) {
            if (kind.one == one) {
                ++kind.count;
                return;
            }
        }
        kinds_.push_back({one, many, outcome, 1});
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const Kind& kind : kinds_) {
            lines.push_back(std::to_string(kind.count) + " " +
                            (kind.count == 1 ? kind.one : kind.many) + " (" + kind.outcome + ")");
        }
        return lines;
    }

private:
    struct Kind {
        std::string one, many, outcome;
        int count;
    };
    std::vector<Kind> kinds_;
};

const Json* Member(const Json& object, const char* key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

std::string Text(const Json& object, const char* key, const std::string& where) {
    const Json* value = Member(object, key);
    if (value == nullptr || !value->is_string()) {
        throw FormatError{where + ": " + key + " must be a text"};
    }
    return value->get<std::string>();
}

const Json* OptionalArray(const Json& object, const char* key, const std::string& where) {
    const Json* value = Member(object, key);
    if (value != nullptr && !value->is_array()) {
        throw FormatError{where + ": " + key + " must be a list"};
    }
    return value;
}

std::vector<std::string> Texts(const Json& array, const std::string& where) {
    std::vector<std::string> texts;
    for (const Json& entry : array) {
        if (!entry.is_string()) throw FormatError{where + " must be a list of texts"};
        texts.push_back(entry.get<std::string>());
    }
    return texts;
}

bool ChangesGrouping(const Json& results) {
    return results.contains("group") || results.contains("priority") ||
           results.contains("superset");
}

// A filter that moves the title to another group by its regions becomes a
// CloneRegionFilter; one that changes grouping in any other way is counted.
// Filters that only give local names or categories change no grouping.
void ReadFilter(const Json& filter, const std::string& where, CloneTitle& title,
                NotApplied& notApplied) {
    const Json* conditions = filter.is_object() ? Member(filter, "conditions") : nullptr;
    const Json* results = filter.is_object() ? Member(filter, "results") : nullptr;
    if (conditions == nullptr || !conditions->is_object() || results == nullptr ||
        !results->is_object()) {
        throw FormatError{where + ": a filter must have conditions and results"};
    }
    if (!ChangesGrouping(*results)) return;
    std::string others;
    for (const auto& condition : conditions->items()) {
        if (condition.key() == "matchRegions") continue;
        others += (others.empty() ? "" : " and ") + condition.key();
    }
    const Json* regions = Member(*conditions, "matchRegions");
    if (!others.empty()) {
        notApplied.Count("filter on " + others, "filters on " + others, "not applied");
    } else if (regions == nullptr || !results->contains("group")) {
        notApplied.Count("filter on matchRegions that sets a priority or superset",
                         "filters on matchRegions that set a priority or superset", "not applied");
    } else {
        if (!regions->is_array()) throw FormatError{where + ": matchRegions must be a list"};
        CloneRegionFilter moved;
        moved.regions = Texts(*regions, where + ": matchRegions");
        moved.group = Text(*results, "group", where + ": the filter's results");
        title.filters.push_back(std::move(moved));
    }
}

bool ReadNameType(const Json& entry, const std::string& where, CloneNameType& type) {
    const Json* value = Member(entry, "nameType");
    if (value == nullptr) return true;
    if (!value->is_string()) throw FormatError{where + ": nameType must be a text"};
    static const std::map<std::string, CloneNameType> kTypes = {
        {"regex", CloneNameType::Regex},
        {"full", CloneNameType::Full},
        {"regionFree", CloneNameType::RegionFree},
    };
    const auto found = kTypes.find(value->get<std::string>());
    if (found == kTypes.end()) return false;
    type = found->second;
    return true;
}

int ReadPriority(const Json& entry, const std::string& where) {
    const Json* value = Member(entry, "priority");
    if (value == nullptr) return 1;
    if (!value->is_number_integer() || value->get<long long>() < 1 ||
        value->get<long long>() > 1000000) {
        throw FormatError{where + ": priority must be a whole number of at least 1"};
    }
    return value->get<int>();
}

bool UsableRegex(const std::string& pattern) {
    try {
        std::regex compiled(pattern, std::regex::ECMAScript);
        return true;
    } catch (const std::regex_error&) {
        return false;
    }
}

// A title or superset entry; false when it is left out (and counted).
bool ReadTitle(const Json& entry, const std::string& where, CloneTitle& title,
               NotApplied& notApplied) {
    if (!entry.is_object()) throw FormatError{where + ": a title must be an object"};
    title.searchTerm = Text(entry, "searchTerm", where);
    const std::string at = where + ", \"" + title.searchTerm + "\"";
    if (!ReadNameType(entry, at, title.nameType)) {
        notApplied.Count("title of an unknown nameType", "titles of an unknown nameType",
                         "left out");
        return false;
    }
    if (title.nameType == CloneNameType::Regex && !UsableRegex(title.searchTerm)) {
        notApplied.Count("title whose regular expression cannot be read",
                         "titles whose regular expression cannot be read", "left out");
        return false;
    }
    title.priority = ReadPriority(entry, at);
    if (const Json* filters = OptionalArray(entry, "filters", at)) {
        for (const Json& filter : *filters) ReadFilter(filter, at, title, notApplied);
    }
    return true;
}

void ReadTitles(const Json& variant, const char* key, const std::string& where, CloneGroup& group,
                NotApplied& notApplied) {
    const Json* titles = OptionalArray(variant, key, where);
    if (titles == nullptr) return;
    for (const Json& entry : *titles) {
        CloneTitle title;
        if (ReadTitle(entry, where, title, notApplied)) group.titles.push_back(std::move(title));
    }
}

CloneGroup ReadGroup(const Json& variant, std::size_t index, NotApplied& notApplied) {
    const std::string where = "variant " + std::to_string(index + 1);
    if (!variant.is_object()) throw FormatError{where + " must be an object"};
    CloneGroup group;
    group.name = Text(variant, "group", where);
    const std::string at = "group \"" + group.name + "\"";
    ReadTitles(variant, "titles", at, group, notApplied);
    ReadTitles(variant, "supersets", at, group, notApplied);
    if (const Json* compilations = OptionalArray(variant, "compilations", at)) {
        for (std::size_t i = 0; i < compilations->size(); ++i) {
            notApplied.Count("compilation", "compilations", "kept as games of their own");
        }
    }
    return group;
}

void ReadList(const Json& root, CloneList& list) {
    if (!root.is_object()) throw FormatError{"it is not a JSON object"};
    const Json* variants = Member(root, "variants");
    if (variants == nullptr || !variants->is_array()) {
        throw FormatError{"it has no \"variants\" list"};
    }
    if (const Json* description = Member(root, "description")) {
        if (!description->is_object()) throw FormatError{"description must be an object"};
        if (description->contains("name")) list.name = Text(*description, "name", "description");
    }
    NotApplied notApplied;
    for (std::size_t i = 0; i < variants->size(); ++i) {
        list.groups.push_back(ReadGroup((*variants)[i], i, notApplied));
    }
    list.notApplied = notApplied.Lines();
}

std::string WithoutJsonExtension(const std::string& source) {
    const std::filesystem::path path(source);
    return path.extension() == ".json" ? path.stem().string() : path.filename().string();
}

}  // namespace

bool ParseCloneListText(std::string_view text, const std::string& source, CloneList& list,
                        std::string& error) {
    CloneList read;
    read.file = source;
    read.name = WithoutJsonExtension(source);
    try {
        ReadList(Json::parse(text.begin(), text.end()), read);
    } catch (const Json::parse_error& parseError) {
        error = "Clone list " + source + " is no JSON (" + parseError.what() + ")";
        return false;
    } catch (const FormatError& formatError) {
        error = "Clone list " + source + " cannot be used: " + formatError.what;
        return false;
    }
    list = std::move(read);
    return true;
}

bool ReadCloneListFile(const std::filesystem::path& file, CloneList& list, std::string& error) {
    std::string text;
    std::string reason;
    switch (ReadRegularFile(file, MAX_CLONE_LIST_BYTES, text, reason)) {
        case RegularFileState::Read:
            return ParseCloneListText(text, file.string(), list, error);
        case RegularFileState::Missing:
            error = "Clone list " + file.string() + " does not exist";
            return false;
        case RegularFileState::TooLarge:
        case RegularFileState::Refused:
            error = "Could not read the clone list " + file.string() + " (" + reason + ")";
            return false;
    }
    return false;
}

}  // namespace varevor
