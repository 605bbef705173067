// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/file_descriptor.h"
#include "base/replacing_file.h"
#include "engine/settings_model.h"
#include "engine/text_field.h"
#include "settings/regular_file.h"

namespace varevor {
namespace {

// The reader never needs more than every item at its longest.
constexpr std::size_t kLongestUsefulFile = sizeof(OptionSettings) + 2 * (DIR_FIELD_LEN - 1) +
                                           sizeof(ArtSettings) + 3 * 4 + sizeof(TextSettings) +
                                           3 * 4;

void Report(const MessageHook& message, std::string_view title, std::string_view text) {
    if (message) message(title, text);
}

void ResetTextDefaultRow(TextSettings& text) {
    text.textTag[DEFAULT_ROW][0] = '\0';
    text.textInclude[DEFAULT_ROW] = 0;
    text.textExclude[DEFAULT_ROW] = 0;
    text.textPoints[DEFAULT_ROW] = 0;
}

template <std::size_t Rows>
void TerminateFields(char (&fields)[Rows][NAME_FIELD_LEN]) {
    for (auto& field : fields) field[NAME_FIELD_LEN - 1] = '\0';
}

// A damaged file may hold text fields without a terminator; after a load
// every field holds a terminated text of at most 199 bytes.
void TerminateAllTextFields(StoredSettings& settings) {
    SelectionSettings& selection = settings.selection;
    TerminateFields(selection.optionStruct.extension);
    TerminateFields(selection.optionStruct.regionCode);
    TerminateFields(selection.optionStruct.optionCode);
    TerminateFields(selection.artOptionStruct.artDirectory);
    TerminateFields(selection.textOptionStruct.textTag);
    settings.source[DIR_FIELD_LEN - 1] = '\0';
    settings.destination[DIR_FIELD_LEN - 1] = '\0';
}

// Sequential reader over the file's bytes with the semantics of reading one
// whole item at a time and of reading one line.
class ImageReader {
public:
    explicit ImageReader(std::string_view bytes) : bytes_(bytes) {}

    // Copies `size` bytes only when the file still holds all of them; an item
    // held in part leaves the destination as it was.
    bool Item(void* destination, std::size_t size) {
        if (bytes_.size() - pos_ < size) {
            pos_ = bytes_.size();
            return false;
        }
        std::memcpy(destination, bytes_.data() + pos_, size);
        pos_ += size;
        return true;
    }

    // Reads at most 999 bytes, stopping after a line feed, which ends the
    // value and is dropped. At the end of the file the value is kept.
    void Line(char (&destination)[DIR_FIELD_LEN]) {
        if (pos_ >= bytes_.size()) return;
        const std::size_t limit = std::min<std::size_t>(DIR_FIELD_LEN - 1, bytes_.size() - pos_);
        std::size_t length = 0;
        while (length < limit && bytes_[pos_ + length] != '\n') ++length;
        std::memcpy(destination, bytes_.data() + pos_, length);
        destination[length] = '\0';
        pos_ += length;
        if (length < limit) ++pos_;  // the line feed itself
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// Reads the head of the settings file into bytes. On failure returns the
// state with, for an unreadable file, the reason in `reason`.
SettingsFileState LoadFileHead(const std::filesystem::path& path, std::vector<char>& bytes,
                               std::string& reason) {
    // Non-blocking, so that a named pipe without a writer cannot hold the
    // program; a regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return SettingsFileState::Missing;
        reason = std::strerror(errno);
        return SettingsFileState::Unreadable;
    }
    const FileDescriptor closer(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        reason = std::strerror(errno);
        return SettingsFileState::Unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        reason = KindOfNonRegularFile(info.st_mode);
        return SettingsFileState::Unreadable;
    }
    bytes.resize(kLongestUsefulFile);
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = std::strerror(errno);
            return SettingsFileState::Unreadable;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return SettingsFileState::Read;
}

// Writes one whole item and hands it to the system at once, so that a
// failing item is known by its own message.
bool Item(ReplacingFile& out, const void* data, std::size_t size) {
    out.Write(std::string_view(static_cast<const char*>(data), size));
    return out.Flush();
}

std::string CannotSaveText(const std::filesystem::path& path) {
    return "Could not write the settings file " + path.string() + " - settings not saved\n";
}

// Writes every item in file order. Returns the failure message, or empty.
const char* WriteItems(ReplacingFile& out, const StoredSettings& settings, std::string_view source,
                       std::string_view destination) {
    const SelectionSettings& selection = settings.selection;
    const char lineFeed = '\n';
    if (!Item(out, &selection.optionStruct, sizeof selection.optionStruct)) {
        return "Error saving option data";
    }
    if (!Item(out, source.data(), source.size()) || !Item(out, &lineFeed, 1) ||
        !Item(out, destination.data(), destination.size()) || !Item(out, &lineFeed, 1)) {
        return "Error saving source and destination directories";
    }
    if (!Item(out, &selection.artOptionStruct, sizeof selection.artOptionStruct)) {
        return "Error saving art option data";
    }
    if (!Item(out, &selection.pointCutoff, 4)) return "Error saving point cutoff value";
    if (!Item(out, &selection.ignorePCFlag, 4)) return "Error saving enable point cutoff option";
    if (!Item(out, &settings.miscState, 4)) return "Error saving expanded option window setting";
    // The DEFAULT row of the text table is never stored.
    TextSettings text = selection.textOptionStruct;
    ResetTextDefaultRow(text);
    if (!Item(out, &text, sizeof text)) return "Error saving text option data";
    if (!Item(out, &selection.wildCardFlag, 4)) return "Error saving country wildcard selection";
    if (!Item(out, &selection.wildCardFlag2, 4)) return "Error saving option wildcard selection";
    if (!Item(out, &selection.wildCardFlag3, 4)) return "Error saving string wildcard selection";
    return nullptr;
}

// A directory that cannot travel as one line would shift every later item
// of the file; it is left out (stored empty) and the user is told.
std::string_view StorableOrEmpty(const SettingsContext& context, const char* label,
                                 const char (&directory)[DIR_FIELD_LEN]) {
    const std::string_view text = FieldText(directory);
    if (IsStorableDirectory(text)) return text;
    Report(context.message, "ERROR",
           std::string("The ") + label +
               " directory is longer than 998 bytes or holds a line feed and was not saved\n");
    return std::string_view();
}

}  // namespace

std::filesystem::path SettingsFilePath(const std::filesystem::path& dataDirectory) {
    return dataDirectory / SETTINGS_FILE_NAME;
}

bool IsStorableDirectory(std::string_view directory) {
    return directory.size() <= MAX_STORED_DIR_LEN && directory.find('\n') == std::string_view::npos;
}

SettingsFileState ReadOptionInfo(const SettingsContext& context, StoredSettings& settings) {
    ResetTextDefaultRow(settings.selection.textOptionStruct);
    const std::filesystem::path path = SettingsFilePath(context.dataDirectory);
    std::vector<char> bytes;
    std::string reason;
    const SettingsFileState state = LoadFileHead(path, bytes, reason);
    if (state == SettingsFileState::Missing) {
        if (context.firstStartTitle != nullptr) {
            Report(context.message, context.firstStartTitle, FIRST_START_TEXT);
        }
    } else if (state == SettingsFileState::Unreadable) {
        Report(context.message, "Error",
               "Could not read the settings file " + path.string() + " (" + reason +
                   ") - loading defaults.  The file is left as it is.\n");
    } else {
        ReadOptionInfoFromBytes(std::string_view(bytes.data(), bytes.size()), context.message,
                                settings);
    }
    return state;
}

void ReadOptionInfoFromBytes(std::string_view bytes, const MessageHook& message,
                             StoredSettings& settings) {
    SelectionSettings& selection = settings.selection;
    ResetTextDefaultRow(selection.textOptionStruct);
    ImageReader in(bytes);
    const char* failure = nullptr;
    const char* title = "ERROR";
    if (!in.Item(&selection.optionStruct, sizeof selection.optionStruct)) {
        failure = "Error reading option data from file";
        title = "Error";
    } else {
        in.Line(settings.source);
        in.Line(settings.destination);
        if (!in.Item(&selection.artOptionStruct, sizeof selection.artOptionStruct)) {
            failure = "Error reading art option data from file";
            title = "Error";
        } else if (!in.Item(&selection.pointCutoff, 4)) {
            failure = "Error reading point cutoff value";
        } else if (!in.Item(&selection.ignorePCFlag, 4)) {
            failure = "Error reading enable point cutoff option";
        } else if (!in.Item(&settings.miscState, 4)) {
            failure = "Error reading expanded option window setting";
        } else if (!in.Item(&selection.textOptionStruct, sizeof selection.textOptionStruct)) {
            failure = "Error reading text option data from file";
        } else {
            ResetTextDefaultRow(selection.textOptionStruct);
            if (!in.Item(&selection.wildCardFlag, 4)) {
                failure = "Error reading country wildcard enable from file";
            } else if (!in.Item(&selection.wildCardFlag2, 4)) {
                failure = "Error reading option wildcard enable from file";
            } else if (!in.Item(&selection.wildCardFlag3, 4)) {
                failure = "Error reading string wildcard enable from file";
            }
        }
    }
    TerminateAllTextFields(settings);
    if (failure != nullptr) Report(message, title, failure);
}

bool SaveOptionInfo(const SettingsContext& context, const StoredSettings& settings) {
    const std::filesystem::path path = SettingsFilePath(context.dataDirectory);
    const std::string_view source = StorableOrEmpty(context, "source", settings.source);
    const std::string_view destination =
        StorableOrEmpty(context, "destination", settings.destination);

    ReplacingFile file(path, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (!file.IsOpen()) {
        Report(context.message, "ERROR", CannotSaveText(path));
        return false;
    }
    const char* failure = WriteItems(file, settings, source, destination);
    if (failure == nullptr && file.Commit(true) != 0) failure = "";
    if (failure != nullptr) {
        Report(context.message, "ERROR",
               *failure != '\0' ? std::string(failure) : CannotSaveText(path));
        return false;
    }
    return true;
}

}  // namespace varevor
