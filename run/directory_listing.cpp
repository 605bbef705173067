#include "run/directory_listing.h"

#include <dirent.h>

#include <cstring>

namespace varevor {

bool ListDirectory(const char* directory,
                   const std::function<void(std::string_view name, EntryKind kind)>& visit) {
    DIR* dir = ::opendir(directory);
    if (dir == nullptr) return false;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        EntryKind kind = EntryKind::Unknown;
        switch (entry->d_type) {
            case DT_REG:
                kind = EntryKind::RegularFile;
                break;
            case DT_DIR:
                kind = EntryKind::Directory;
                break;
            case DT_UNKNOWN:
                break;
            default:
                kind = EntryKind::Other;
                break;
        }
        visit(std::string_view(name), kind);
    }
    ::closedir(dir);
    return true;
}

}  // namespace varevor
