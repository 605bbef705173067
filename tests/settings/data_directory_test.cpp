// SPDX-License-Identifier: GPL-3.0-or-later
// Where the data directory is: the program's own directory for a program
// run from where it was built, the user's configuration directory for an
// installed one or one whose directory cannot be written, and --data-dir
// above both.

#include "settings/data_directory.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/fixture_files.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable (or removes it, for nullopt) for the life of
// the object and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

class DataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path();
        programDir = root / "build" / "app";
        home = root / "home";
        configHome = root / "config";
        fs::create_directories(programDir);
        fs::create_directories(home);
    }
    void TearDown() override {
        std::error_code ignored;
        // Writable again, so that the folder can be removed.
        fs::permissions(programDir, fs::perms::owner_all, ignored);
    }

    varevor_test::TempFolder folder;
    fs::path root;
    fs::path programDir;
    fs::path home;
    fs::path configHome;
};

TEST_F(DataDirectoryTest, InstalledProgramsUseTheConfigurationDirectoryAndBuiltOnesTheirOwn) {
    struct Case {
        const char* what;
        fs::path program;  // empty: the writable build directory of the fixture
        bool expectConfigHome;
    };
    const Case cases[] = {
        {"a program in its build directory", {}, false},
        {"a program in /usr/bin", "/usr/bin", true},
        {"a program in /bin, the same directory on a merged system", "/bin", true},
        {"a program in /usr/local/bin", "/usr/local/bin", true},
        {"a program in /usr/games", "/usr/games", true},
        {"a program in the directory it was configured to be installed to", VAREVOR_INSTALL_BINDIR,
         true},
        {"a program in a user's own directory of tools", home / "tools" / "bin", false},
    };
    const ScopedEnv xdg("XDG_CONFIG_HOME", configHome.string());
    const ScopedEnv homeEnv("HOME", home.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path program = c.program.empty() ? programDir : c.program;
        if (c.program.string().rfind(home.string(), 0) == 0) fs::create_directories(program);
        EXPECT_EQ(varevor::IsInstalledProgramDirectory(program), c.expectConfigHome);

        const varevor::DataDirectoryChoice choice = varevor::ResolveDataDirectory("", program);
        EXPECT_EQ(choice.error, "");
        EXPECT_EQ(choice.directory, c.expectConfigHome ? configHome / "varevor" : program);
        EXPECT_TRUE(fs::is_directory(choice.directory));
    }
}

TEST_F(DataDirectoryTest, ProgramDirectoryThatCannotBeWrittenFallsBackToTheConfigurationDirectory) {
    if (::geteuid() == 0) GTEST_SKIP() << "root can write every directory";
    fs::permissions(programDir, fs::perms::owner_read | fs::perms::owner_exec);
    const ScopedEnv xdg("XDG_CONFIG_HOME", configHome.string());

    const varevor::DataDirectoryChoice choice = varevor::ResolveDataDirectory("", programDir);
    EXPECT_EQ(choice.error, "");
    EXPECT_EQ(choice.directory, configHome / "varevor");
}

TEST_F(DataDirectoryTest, ConfigurationDirectoryFollowsXdgConfigHomeThenHome) {
    struct Case {
        const char* what;
        std::optional<std::string> xdg;
        std::optional<std::string> homeValue;
        std::string expected;  // empty: no directory, an error
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME set", configHome.string(), home.string(),
         (configHome / "varevor").string()},
        {"XDG_CONFIG_HOME not set", std::nullopt, home.string(),
         (home / ".config" / "varevor").string()},
        {"XDG_CONFIG_HOME empty", "", home.string(), (home / ".config" / "varevor").string()},
        {"XDG_CONFIG_HOME relative, which the convention ignores", "relative/config", home.string(),
         (home / ".config" / "varevor").string()},
        {"neither variable usable", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        const ScopedEnv homeEnv("HOME", c.homeValue);
        const varevor::DataDirectoryChoice choice = varevor::ResolveDataDirectory("", "/usr/bin");
        if (c.expected.empty()) {
            EXPECT_NE(choice.error, "");
        } else {
            EXPECT_EQ(choice.error, "");
            EXPECT_EQ(choice.directory, fs::path(c.expected));
            EXPECT_TRUE(fs::is_directory(choice.directory));
        }
    }
}

TEST_F(DataDirectoryTest, NamedDirectoryWinsForInstalledAndBuiltProgramsAndIsCreated) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", configHome.string());
    for (const fs::path& program : {fs::path("/usr/bin"), programDir}) {
        SCOPED_TRACE(program.string());
        const fs::path named = root / "named" / program.filename();
        const varevor::DataDirectoryChoice choice =
            varevor::ResolveDataDirectory(named.string(), program);
        EXPECT_EQ(choice.error, "");
        EXPECT_EQ(choice.directory, named);
        EXPECT_TRUE(fs::is_directory(named));
    }
    EXPECT_FALSE(fs::exists(configHome));
}

// A relative --data-dir with the working directory removed under the
// program: an error that says why, not an exception that ends the program.
TEST_F(DataDirectoryTest, RelativeNameWithoutAWorkingDirectoryIsAnError) {
    const fs::path before = fs::current_path();
    const fs::path gone = root / "gone";
    fs::create_directories(gone);
    ASSERT_EQ(::chdir(gone.c_str()), 0);
    ASSERT_EQ(::rmdir(gone.c_str()), 0);

    varevor::DataDirectoryChoice choice;
    EXPECT_NO_THROW(choice = varevor::ResolveDataDirectory("rel", programDir));
    EXPECT_EQ(
        choice.error,
        "Cannot use rel as the data directory: the working directory it is relative to cannot be "
        "found (No such file or directory) - give an absolute path");
    EXPECT_TRUE(choice.directory.empty());

    ASSERT_EQ(::chdir(before.c_str()), 0);
    EXPECT_FALSE(fs::exists(gone));
}

}  // namespace
