// SPDX-License-Identifier: GPL-3.0-or-later
// The Help menu's data directory: the dialog shows the catalog (its file,
// size, entries and collections) and clears it, leaving every other file
// of the data directory alone.

#include "app/gui/data_directory_dialog.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include "run/catalog/catalog_store.h"
#include "tests/gui/gui_test_support.h"

namespace varevor_gui_test {
namespace {

// Seeds a catalog, opens the dialog through its menu action and clicks through it while it is
// open. StoreCatalog() fills the database before the window starts; EntryNames() lists the data
// directory as a set, so that its state before and after clearing can be compared as a whole. The
// checks on the dialog sit in the OnDialog callback, which hands back through shown that it ran.
std::set<std::string> EntryNames(const fs::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// A catalog as runs over `collection` leave it, with `count` archives
// numbered from inode `first`.
void StoreCatalog(const fs::path& data, const std::string& collection, int first, int count) {
    varevor::CatalogDatabase database;
    // ASSERT_EQ leaves only this helper, which is why it returns void; the failure still counts
    // against the calling test.
    ASSERT_EQ(database.Open(varevor::CatalogPath(data), true), "");
    std::vector<varevor::CatalogEntry> entries;
    for (int i = 0; i < count; ++i) {
        varevor::CatalogEntry entry;
        // The inode tells the entries apart: the calls below use 1 and 2, then 3, so the second
        // adds an entry under a key of its own.
        entry.key.inode = static_cast<std::uint64_t>(first + i);
        entry.path = collection + "/Game " + std::to_string(i) + ".zip";
        entry.collection = collection;
        entry.contents.readable = true;
        entries.push_back(entry);
    }
    ASSERT_EQ(database.Store(entries), "");
}

class DataDirectoryDialogTest : public GuiTest {};

TEST_F(DataDirectoryDialogTest, ShowsTheCatalogAndClearsItAlone) {
    StoreCatalog(data, "/roms/incoming", 1, 2);
    StoreCatalog(data, "/roms/other", 3, 1);
    StartWindow();
    messages.clear();
    const fs::path catalog = varevor::CatalogPath(data);
    // Taken after the window has started, so files made at its start are in the set too. Without
    // the catalog's name it is what must remain after clearing.
    std::set<std::string> others = EntryNames(data);
    others.erase(catalog.filename().string());

    bool shown = false;
    OnDialog("DataDirectoryDialog", [&](QDialog& dialog) {
        shown = true;
        const QString text = Find<QLabel>(dialog, "catalogLabel")->text();
        EXPECT_TRUE(text.contains(QString::fromStdString("Catalog: " + catalog.string())))
            << text.toStdString();
        EXPECT_TRUE(text.contains("3 archives")) << text.toStdString();
        EXPECT_TRUE(text.contains("/roms/incoming (2 archives)")) << text.toStdString();
        EXPECT_TRUE(text.contains("/roms/other (1 archive)")) << text.toStdString();
        EXPECT_TRUE(Find<QLabel>(dialog, "directoryLabel")
                        ->text()
                        .contains(QString::fromStdString(data.string())));

        QPushButton* clear = Find<QPushButton>(dialog, "clearCatalogButton");
        ASSERT_TRUE(clear->isEnabled());
        Click(clear);
        EXPECT_FALSE(fs::exists(catalog));
        EXPECT_EQ(EntryNames(data), others) << "nothing else of the data directory is removed";
        // The label is read again in the same open dialog, which has to refresh itself after
        // clearing.
        EXPECT_TRUE(Find<QLabel>(dialog, "catalogLabel")->text().contains("No catalog yet"));
        EXPECT_FALSE(clear->isEnabled()) << "nothing left to clear";
        Click(Find<QPushButton>(dialog, "closeButton"));
    });
    MainChild<QAction>("openDataDirectoryAction")->trigger();
    // Without this, a dialog that never opened would pass, as none of the callback's checks would
    // have run.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(openedUrls.empty()) << "Close opens nothing";
    EXPECT_TRUE(messages.empty());
}

}  // namespace
}  // namespace varevor_gui_test
