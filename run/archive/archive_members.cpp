// SPDX-License-Identifier: GPL-3.0-or-later
// Writing members of an archive into a directory, as files or as one-file
// zips, each through a temporary name and a rename.
#include "run/archive/archive_members.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>

#include "base/file_descriptor.h"
#include "base/system_error.h"
#include "run/archive/archive_checksums.h"
#include "run/archive/archive_reader.h"
#include "run/archive/archive_source.h"
#include "run/archive/member_output.h"
#include "run/leftover_copies.h"

namespace varevor {
namespace {

// How much member data is read from libarchive at a time; the cancel hook
// is asked between such blocks.
constexpr std::size_t kDataBlock = 1 << 18;

std::string MemberError(const std::string& archivePath, const std::string& member,
                        const std::string& why) {
    return "cannot extract \"" + member + "\" from " + archivePath + ": " + why;
}

// The requests of one call and what became of them.
class RequestBook {
public:
    RequestBook(const std::string& archivePath, const std::vector<MemberRequest>& requests)
        : archivePath_(archivePath), requests_(requests), statuses_(requests.size()) {}

    void Want(std::size_t index) { wanted_[requests_[index].member].push_back(index); }
    bool AnyWanted() const { return !wanted_.empty(); }

    // The requests for `member`, taken off the wanted list.
    std::vector<std::size_t> Take(const std::string& member) {
        const auto found = wanted_.find(member);
        if (found == wanted_.end()) return {};
        std::vector<std::size_t> indices = std::move(found->second);
        wanted_.erase(found);
        return indices;
    }

    void Settle(std::size_t index, MemberWriteStatus status) {
        if (status.result != MemberWriteResult::Written) {
            status.reason = status.error;
            status.error = MemberError(archivePath_, requests_[index].member, status.error);
        }
        statuses_[index] = std::move(status);
    }
    void Refuse(std::size_t index, const std::string& why) {
        Settle(index, MemberWriteStatus{MemberWriteResult::Failed, why});
    }
    // Every request still wanted gets `result`.
    void SettleRest(MemberWriteResult result, const std::string& why) {
        for (const auto& [member, indices] : wanted_) {
            for (const std::size_t index : indices) Settle(index, MemberWriteStatus{result, why});
        }
        wanted_.clear();
    }

    const MemberRequest& operator[](std::size_t index) const { return requests_[index]; }
    std::vector<MemberWriteStatus> Statuses() { return std::move(statuses_); }

private:
    const std::string& archivePath_;
    const std::vector<MemberRequest>& requests_;
    std::vector<MemberWriteStatus> statuses_;
    std::unordered_map<std::string, std::vector<std::size_t>> wanted_;
};

// The destination directory, held open, and why it could not be opened.
class DestinationDirectory {
public:
    explicit DestinationDirectory(const std::string& path)
        : fd_(::open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
          error_(fd_.Valid() ? 0 : errno) {}
    int get() const { return fd_.Get(); }
    int error() const { return error_; }

private:
    FileDescriptor fd_;
    int error_;
};

// Opens an output for each request of the member `entry`; a request that is
// refused (the member is encrypted or no file, the final name is taken)
// or cannot be opened is settled and gets no output.
std::vector<std::unique_ptr<PendingOutput>> OpenOutputs(archive_entry* entry,
                                                        const std::vector<std::size_t>& indices,
                                                        RequestBook& book, int destination,
                                                        const MemberWriteOptions& options,
                                                        TemporaryNames& temporaryNames) {
    const char* refusal = nullptr;
    if (archive_entry_is_encrypted(entry)) {
        refusal = "the member is encrypted";
    } else if (archive_entry_filetype(entry) != AE_IFREG ||
               archive_entry_hardlink(entry) != nullptr) {
        refusal = "the member is not a regular file";
    }
    std::vector<std::unique_ptr<PendingOutput>> outputs;
    for (const std::size_t index : indices) {
        std::unique_ptr<PendingOutput> output;
        std::string why;
        struct stat there {};
        if (refusal != nullptr) {
            book.Refuse(index, refusal);
        } else if (options.existing == ExistingEntry::Keep &&
                   ::fstatat(destination, book[index].finalName.c_str(), &there,
                             AT_SYMLINK_NOFOLLOW) == 0) {
            // Found before any data is read; the rename checks again.
            book.Settle(index, MemberWriteStatus{MemberWriteResult::DestinationTaken,
                                                 "\"" + book[index].finalName +
                                                     "\" is already in the destination"});
        } else {
            output = std::make_unique<PendingOutput>(destination, book[index]);
            if (!output->Open(temporaryNames, entry, why)) {
                output.reset();
                book.Refuse(index, why);
            }
        }
        outputs.push_back(std::move(output));
    }
    return outputs;
}

// What the reading of one member's data found.
struct MemberData {
    std::uint64_t total = 0;
    uLong crc = crc32(0L, Z_NULL, 0);  // of the data read, when asked for
    bool overrun = false;              // more data than the header says: the reading stopped
};

// Reads the data of the current member into every output still open, and
// stops as soon as there is more of it than `declared` (the size its header
// records): a member that claims a little and inflates to a lot would
// otherwise fill the disk. Gives false when the reading has to stop for
// every request: cancelled or the archive failed; `stop` and `why` then
// say which.
bool CopyMemberData(archive* a, std::vector<std::unique_ptr<PendingOutput>>& outputs,
                    std::vector<std::size_t>& indices, RequestBook& book,
                    const MemberWriteOptions& options, std::vector<char>& buffer,
                    std::optional<std::uint64_t> declared, bool withCrc, MemberData& data,
                    MemberWriteResult& stop, std::string& why) {
    for (;;) {
        if (options.cancelled && options.cancelled()) {
            stop = MemberWriteResult::Cancelled;
            why = "cancelled";
            return false;
        }
        const la_ssize_t got = archive_read_data(a, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) {
            stop = MemberWriteResult::Failed;
            why = "damaged archive: " + ArchiveError(a, "unreadable data");
            return false;
        }
        data.total += static_cast<std::uint64_t>(got);
        if (declared && data.total > *declared) {
            data.overrun = true;
            return true;
        }
        if (withCrc) {
            data.crc = crc32(data.crc, reinterpret_cast<const Bytef*>(buffer.data()),
                             static_cast<uInt>(got));
        }
        bool anyLeft = false;
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            std::string failure;
            if (outputs[k] &&
                !outputs[k]->Write(buffer.data(), static_cast<std::size_t>(got), failure)) {
                outputs[k].reset();
                book.Refuse(indices[k], failure);
            }
            anyLeft = anyLeft || outputs[k] != nullptr;
        }
        // Every output failed (a full disk): the rest of the data is skipped
        // with the member.
        if (!anyLeft) return true;
    }
}

// Goes past the data of a member nobody asked for. A solid 7z is read
// through: libarchive's skip inside a solid block can fail on a sound
// archive ("Truncated 7-Zip file body") where reading the same bytes does
// not, and in a solid block a skip decompresses them all the same. Other
// formats skip as libarchive does, which for a zip is a seek.
bool PassOverData(archive* a, std::vector<char>& buffer, const MemberWriteOptions& options) {
    if (archive_format(a) != ARCHIVE_FORMAT_7ZIP) return true;
    for (;;) {
        // Cancelled: the next member asked for stops the pass.
        if (options.cancelled && options.cancelled()) return true;
        const la_ssize_t got = archive_read_data(a, buffer.data(), buffer.size());
        if (got == 0) return true;
        if (got < 0) return false;
    }
}

// Takes the requests whose names can be written; settles the others.
void WantPlainNames(const std::vector<MemberRequest>& requests, RequestBook& book) {
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (!IsPlainMemberName(requests[i].member)) {
            book.Refuse(i, "the member name is a path, not a file name");
        } else if (!IsPlainMemberName(requests[i].finalName)) {
            book.Refuse(i, "\"" + requests[i].finalName + "\" is not a plain file name");
        } else {
            book.Want(i);
        }
    }
}

// The pass over the archive for the requests still wanted, into the
// opened directory `destination`.
std::vector<MemberWriteStatus> WriteWanted(const std::string& archivePath, RequestBook& book,
                                           int destination, const MemberWriteOptions& options);

}  // namespace

std::vector<MemberWriteStatus> WriteArchiveMembers(const std::string& archivePath,
                                                   const std::vector<MemberRequest>& requests,
                                                   const std::string& destinationDirectory,
                                                   const MemberWriteOptions& options) {
    RequestBook book(archivePath, requests);
    WantPlainNames(requests, book);
    if (!book.AnyWanted()) return book.Statuses();
    const DestinationDirectory destination(destinationDirectory);
    if (destination.get() < 0) {
        book.SettleRest(
            MemberWriteResult::Failed,
            SystemError("cannot write to the destination directory", destination.error()));
        return book.Statuses();
    }
    return WriteWanted(archivePath, book, destination.get(), options);
}

std::vector<MemberWriteStatus> WriteArchiveMembers(const std::string& archivePath,
                                                   const std::vector<MemberRequest>& requests,
                                                   int destinationDirectoryFd,
                                                   const MemberWriteOptions& options) {
    RequestBook book(archivePath, requests);
    WantPlainNames(requests, book);
    if (!book.AnyWanted()) return book.Statuses();
    return WriteWanted(archivePath, book, destinationDirectoryFd, options);
}

namespace {

// How the members of one archive are checked before they are put in place,
// decided on its first header, when libarchive knows its format.
class MemberChecks {
public:
    // Gives "" or why no member of the archive can be written: its
    // compressed stream, read to its end first, is damaged (or the reading
    // was cancelled).
    std::string Decide(archive* a, const std::string& archivePath,
                       const MemberWriteOptions& options) {
        const int format = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
        if (format == ARCHIVE_FORMAT_RAR || format == ARCHIVE_FORMAT_RAR_V5) {
            rar_ = true;
            rarEntries_ = ReadRarEntryChecks(archivePath);
            return {};
        }
        if (format != ARCHIVE_FORMAT_TAR) return {};  // zip and 7z: libarchive checks
        switch (archive_filter_code(a, 0)) {
            case ARCHIVE_FILTER_GZIP:
                return VerifyCompressedStream(archivePath, true, options.cancelled);
            case ARCHIVE_FILTER_BZIP2:
            case ARCHIVE_FILTER_XZ:
            case ARCHIVE_FILTER_ZSTD:
                return VerifyCompressedStream(archivePath, false, options.cancelled);
            default:
                // A plain tar (or an lzma one) records no checksum of its data.
                unverified_ = true;
                return {};
        }
    }

    // The CRC32 the archive records for entry `index` (counted from 0 over
    // every header read), when it is one libarchive does not compare.
    std::optional<std::uint32_t> ExpectedCrc(std::size_t index, archive_entry* entry) const {
        if (!rar_ || index >= rarEntries_.size()) return std::nullopt;
        const RarEntryCheck& check = rarEntries_[index];
        // The walk and libarchive must agree on the entry.
        if (!check.size || !archive_entry_size_is_set(entry) ||
            *check.size != static_cast<std::uint64_t>(archive_entry_size(entry))) {
            return std::nullopt;
        }
        return check.crc;
    }

    // Whether a member written whole was checked by nothing.
    bool Unverified(std::size_t index, archive_entry* entry) const {
        return unverified_ || (rar_ && !ExpectedCrc(index, entry));
    }

private:
    bool rar_ = false;
    bool unverified_ = false;
    std::vector<RarEntryCheck> rarEntries_;
};

std::optional<std::uint64_t> DeclaredSize(archive_entry* entry) {
    if (archive_entry_size_is_set(entry) == 0) return std::nullopt;
    return static_cast<std::uint64_t>(archive_entry_size(entry));
}

// Settles every output of a member read whole: refused when its length or
// its checksum is not what its header records, else put in place.
void FinishMember(archive_entry* entry, const MemberData& data,
                  std::optional<std::uint32_t> expectedCrc, bool unverified,
                  std::vector<std::unique_ptr<PendingOutput>>& outputs,
                  const std::vector<std::size_t>& indices, RequestBook& book,
                  ExistingEntry existing) {
    const std::optional<std::uint64_t> size = DeclaredSize(entry);
    std::string damage;
    if (data.overrun) {
        damage = "damaged member: its data runs past the " + std::to_string(*size) +
                 " bytes its header says";
    } else if (size && data.total != *size) {
        damage = "the member's data is " + std::to_string(data.total) + " bytes, its header says " +
                 std::to_string(*size);
    } else if (expectedCrc && data.crc != *expectedCrc) {
        damage = "damaged member: its data fails its CRC32 check";
    }
    for (std::size_t k = 0; k < outputs.size(); ++k) {
        if (!outputs[k]) continue;
        if (!damage.empty()) {
            outputs[k].reset();
            book.Refuse(indices[k], damage);
            continue;
        }
        MemberWriteStatus status = outputs[k]->Finish(entry, existing);
        status.unverified = status.result == MemberWriteResult::Written && unverified;
        book.Settle(indices[k], std::move(status));
        outputs[k].reset();
    }
}

// The name a member is asked for by: as stored, but a leading "./" (a tar
// made of "./*") dropped, as the listing drops it.
std::string RequestedName(archive_entry* entry) {
    const char* name = archive_entry_pathname(entry);
    return std::string(MemberNameInRoot(name != nullptr ? name : ""));
}

std::vector<MemberWriteStatus> WriteWanted(const std::string& archivePath, RequestBook& book,
                                           int destination, const MemberWriteOptions& options) {
    const ThreadLocaleScope names(ThreadLocaleScope::Names::Utf8);
    ArchiveSource source = ArchiveSource::OpenFile(archivePath);
    if (!source.ok()) {
        book.SettleRest(MemberWriteResult::Failed, source.error());
        return book.Statuses();
    }
    archive* a = source.get();
    TemporaryNames temporaryNames;
    std::vector<char> buffer(kDataBlock);
    MemberChecks checks;

    for (std::size_t index = 0; book.AnyWanted(); ++index) {
        archive_entry* entry = nullptr;
        const int read = archive_read_next_header(a, &entry);
        if (read == ARCHIVE_EOF) break;
        if (read != ARCHIVE_OK && read != ARCHIVE_WARN) {
            book.SettleRest(MemberWriteResult::Failed,
                            "damaged archive: " + ArchiveError(a, "unreadable header"));
            return book.Statuses();
        }
        if (index == 0) {
            const std::string why = checks.Decide(a, archivePath, options);
            if (!why.empty()) {
                book.SettleRest(why == STREAM_CHECK_CANCELLED ? MemberWriteResult::Cancelled
                                                              : MemberWriteResult::Failed,
                                why);
                return book.Statuses();
            }
        }
        std::vector<std::size_t> indices = book.Take(RequestedName(entry));
        if (indices.empty()) {
            if (!PassOverData(a, buffer, options)) {
                book.SettleRest(MemberWriteResult::Failed,
                                "damaged archive: " + ArchiveError(a, "unreadable data"));
                return book.Statuses();
            }
            continue;
        }
        std::vector<std::unique_ptr<PendingOutput>> outputs =
            OpenOutputs(entry, indices, book, destination, options, temporaryNames);
        bool anyOpen = false;
        for (const auto& output : outputs) anyOpen = anyOpen || output != nullptr;
        if (!anyOpen) continue;
        const std::optional<std::uint32_t> expectedCrc = checks.ExpectedCrc(index, entry);
        MemberData data;
        MemberWriteResult stop = MemberWriteResult::Failed;
        std::string why;
        if (!CopyMemberData(a, outputs, indices, book, options, buffer, DeclaredSize(entry),
                            expectedCrc.has_value(), data, stop, why)) {
            for (std::size_t k = 0; k < outputs.size(); ++k) {
                if (!outputs[k]) continue;
                outputs[k].reset();
                book.Settle(indices[k], MemberWriteStatus{stop, why});
            }
            book.SettleRest(stop, why);
            return book.Statuses();
        }
        FinishMember(entry, data, expectedCrc, checks.Unverified(index, entry), outputs, indices,
                     book, options.existing);
        // The rest of an overlong member is passed over unwritten.
        if (data.overrun && !PassOverData(a, buffer, options)) {
            book.SettleRest(MemberWriteResult::Failed,
                            "damaged archive: " + ArchiveError(a, "unreadable data"));
            return book.Statuses();
        }
    }
    book.SettleRest(MemberWriteResult::Failed, "the archive holds no member of that name");
    return book.Statuses();
}

}  // namespace

MemberWriteStatus ExtractMember(const std::string& archivePath, const std::string& memberName,
                                const std::string& destinationDirectory,
                                const std::string& finalName, const MemberWriteOptions& options) {
    return WriteArchiveMembers(archivePath,
                               {MemberRequest{memberName, finalName, MemberOutput::File}},
                               destinationDirectory, options)
        .front();
}

MemberWriteStatus RepackMemberAsZip(const std::string& archivePath, const std::string& memberName,
                                    const std::string& destinationDirectory,
                                    const std::string& finalName,
                                    const MemberWriteOptions& options) {
    return WriteArchiveMembers(archivePath,
                               {MemberRequest{memberName, finalName, MemberOutput::Zip}},
                               destinationDirectory, options)
        .front();
}

}  // namespace varevor
