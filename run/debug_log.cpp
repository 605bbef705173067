#include "run/debug_log.h"

#include <cstdio>

#include "engine/candidates.h"

namespace varevor {

int SeeDebug(const RunContext& context, int count) {
    const std::filesystem::path path = context.dataDirectory / DEBUG_LOG_FILE_NAME;
    std::FILE* log = std::fopen(path.c_str(), "w");
    if (log == nullptr) return 0;
    for (int i = 0; i < count; ++i) {
        const RomRecord& rom = romStructArray[i];
        std::fprintf(log,
                     "Region: %3d Option: %3d Text: %3d FileNum: %3d ExcludeFlag: %d ArtPoints: %3d "
                     "File: %s\n",
                     rom.regionPoints, rom.optionPoints, rom.textPoints, rom.setNumber,
                     rom.excludeFlag, rom.artPoints, fileNameArray[i]);
    }
    return std::fclose(log);
}

}  // namespace varevor
