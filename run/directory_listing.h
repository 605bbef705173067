#pragma once
// Streams the entry names of one directory, in the order the file system
// delivers them, without building a path per entry.

#include <functional>
#include <string_view>

namespace varevor {

enum class EntryKind { RegularFile, Directory, Other, Unknown };

// Calls visit(name, kind) for every entry except "." and "..". Returns false
// when the directory cannot be opened.
bool ListDirectory(const char* directory,
                   const std::function<void(std::string_view name, EntryKind kind)>& visit);

}  // namespace varevor
