// SPDX-License-Identifier: GPL-3.0-or-later
// The descriptor holder closes once, whole buffers arrive whole, and a rename
// without replacing never takes a name that is held.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <thread>

#include "base/file_descriptor.h"
#include "base/rename.h"
#include "base/write_all.h"
#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;
using varevor::FileDescriptor;
using varevor_test::TempFolder;

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A descriptor moved on is closed by its last holder only, and one
// released is closed by nobody.
TEST(FileDescriptorTest, ClosesOnceByItsLastHolder) {
    int raw = -1;
    {
        FileDescriptor last;
        {
            FileDescriptor first(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            ASSERT_TRUE(first.Valid());
            raw = first.Get();
            FileDescriptor second(std::move(first));
            EXPECT_FALSE(first.Valid());
            last = std::move(second);
        }
        EXPECT_TRUE(IsOpen(raw));
        EXPECT_EQ(last.Get(), raw);
    }
    EXPECT_FALSE(IsOpen(raw));

    FileDescriptor kept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    const int released = kept.Release();
    kept.Reset();
    EXPECT_TRUE(IsOpen(released));
    FileDescriptor closing(released);
    EXPECT_EQ(closing.Close(), 0);
    EXPECT_FALSE(closing.Valid());
    EXPECT_FALSE(IsOpen(released));
}

// More than a pipe holds arrives whole and in order; a write to a pipe
// nobody reads fails with its errno.
TEST(WriteAllTest, WholeBufferArrivesAndAFailureGivesItsErrno) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::string sent(1 << 20, '\0');
    for (std::size_t k = 0; k < sent.size(); ++k) sent[k] = static_cast<char>(k * 7 % 251);
    std::string received;
    std::thread reader([&] {
        char block[4096];
        ssize_t n = 0;
        while ((n = ::read(ends[0], block, sizeof block)) > 0) received.append(block, n);
    });
    EXPECT_EQ(varevor::WriteAll(ends[1], sent), 0);
    ::close(ends[1]);
    reader.join();
    ::close(ends[0]);
    EXPECT_EQ(received, sent);

    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    const auto oldHandler = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(varevor::WriteAll(ends[1], "x"), EPIPE);
    std::signal(SIGPIPE, oldHandler);
    ::close(ends[1]);
}

// For a file and for a directory: a free name is taken, a held one (a file,
// or an empty directory, which a plain rename would replace) is refused
// with EEXIST and both entries stay as they were.
TEST(RenameTest, NeverReplacesAnEntry) {
    struct Case {
        const char* what;
        bool directory;
        bool taken;
    };
    const Case cases[] = {{"file to a free name", false, false},
                          {"file over a file", false, true},
                          {"directory to a free name", true, false},
                          {"directory over an empty directory", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const fs::path from = folder.path() / "from";
        const fs::path to = folder.path() / "to";
        if (c.directory) {
            fs::create_directory(from);
            std::ofstream(from / "inside") << "kept";
            if (c.taken) fs::create_directory(to);
        } else {
            std::ofstream(from) << "new";
            if (c.taken) std::ofstream(to) << "old";
        }
        const auto rename = c.directory ? varevor::RenameDirectoryWithoutReplacing
                                        : varevor::RenameFileWithoutReplacing;
        const int result = rename(AT_FDCWD, from.c_str(), to.c_str());
        if (c.taken) {
            EXPECT_EQ(result, -1);
            EXPECT_EQ(errno, EEXIST);
            EXPECT_TRUE(fs::exists(from));
            EXPECT_EQ(fs::is_empty(to), c.directory);
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_FALSE(fs::exists(from));
            EXPECT_TRUE(fs::exists(c.directory ? to / "inside" : to));
        }
    }
}

}  // namespace
