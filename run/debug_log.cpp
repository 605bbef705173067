#include "run/debug_log.h"

#include <cstdio>
#include <string>

#include "engine/candidates.h"
#include "run/text_format.h"

namespace varevor {

int SeeDebug(const RunContext& context, int count) {
    const std::filesystem::path path = context.dataDirectory / DEBUG_LOG_FILE_NAME;
    std::FILE* log = std::fopen(path.c_str(), "w");
    if (log == nullptr) return 0;
    // Lines as "Region: %3d Option: %3d Text: %3d FileNum: %3d ExcludeFlag: %d
    // ArtPoints: %3d File: %s\n", built without printf: one per candidate.
    std::string line;
    for (int i = 0; i < count; ++i) {
        const RomRecord& rom = romStructArray[i];
        line.clear();
        line += "Region: ";
        AppendPadded(line, rom.regionPoints, 3);
        line += " Option: ";
        AppendPadded(line, rom.optionPoints, 3);
        line += " Text: ";
        AppendPadded(line, rom.textPoints, 3);
        line += " FileNum: ";
        AppendPadded(line, rom.setNumber, 3);
        line += " ExcludeFlag: ";
        AppendPadded(line, rom.excludeFlag, 1);
        line += " ArtPoints: ";
        AppendPadded(line, rom.artPoints, 3);
        line += " File: ";
        line += fileNameArray[i];
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), log);
    }
    return std::fclose(log);
}

}  // namespace varevor
