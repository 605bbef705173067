// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The results as a table: one row per game, its files under it, read from
// the report's lines as the view asks for them. A file's columns are its
// result as the report labels it, its points and their parts, the folder
// below the source, the archive that holds it and its name. Sorting orders
// the files by a column (numbers by value, names naturally: "Game 9"
// before "Game 10") and each game by its first file in that order; a filter
// keeps the files whose name holds a text and whose result is of a kind.
// Both only rebuild vectors of row numbers over keys computed once, so a
// million files open and filter at once.

#include <QAbstractItemModel>
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace varevor {

// How the candidates of a report came out, counted from its lines.
struct ReportCounts {
    int files = 0;
    int chosen = 0;
    int excluded = 0;
    int belowCutoff = 0;
    int outranked = 0;
};

// Which files the table shows by their result.
enum class ResultFilter { All, Chosen, Excluded, BelowCutoff, Outranked };

class ResultsTableModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The name first: it carries the games' branches and takes the room
    // the other columns leave.
    enum Column {
        NameColumn,
        ResultColumn,
        PointsColumn,
        RegionColumn,
        OptionColumn,
        TextColumn,
        ArtColumn,
        FolderColumn,
        ArchiveColumn,
        COLUMN_COUNT
    };
    // Lines before the first candidate: the column heading and a blank line.
    static constexpr int HEADING_LINES = 2;

    explicit ResultsTableModel(QByteArray report, QObject* parent = nullptr);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // Column -1: the report's order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows the files whose name without its extension contains text,
    // ignoring letter case (an empty text: every file), and whose result is
    // of that kind; a game shows with the files it keeps.
    void SetFilter(const QString& text, ResultFilter kind);

    // The game of every candidate, in candidate order (any numbers that are
    // equal within a game and differ between games). Without them every
    // file is a game of its own.
    void SetGames(const std::vector<int32_t>& games);
    // The game's name of every candidate by the run's clone lists ("" for
    // none, where the name is the first file's title).
    void SetGroupNames(std::vector<QString> names);
    // What a file's tooltip says under its name: why it got its mark.
    void SetExplanation(std::function<QString(int candidate)> explain);

    // The candidate of a file row; for a game row, its chosen file (else
    // its first). -1 for no row.
    int CandidateOf(const QModelIndex& index) const;
    bool IsGame(const QModelIndex& index) const;
    // The first file row shown, invalid when none is.
    QModelIndex FirstFile() const;
    // How a candidate is named in the report's line ("dir/archive :: member").
    QByteArray DisplayNameOf(int candidate) const;
    // Whether any file has a folder (or an archive) to show in that column.
    bool AnyFileHas(int column) const;
    // The widest value of a number column, for its width.
    QString WidestNumber(int column) const;
    int shownFiles() const { return static_cast<int>(shown_.size()); }
    int shownGames() const { return static_cast<int>(gameStarts_.size()); }
    const ReportCounts& counts() const { return counts_; }

private:
    struct File {
        int32_t nameStart = 0;  // the display name's bytes in the report
        int32_t nameSize = 0;
        int32_t folderEnd = -1;  // its last "/" before the archive or name, -1: none
        int32_t pathEnd = 0;     // end of the archive's path; nameSize: no archive
        int32_t points[5] = {};  // total, region, option, text, art
        int32_t game = 0;
        int32_t result = 0;
    };
    struct Game {
        int32_t chosen = -1;  // the first chosen file, -1 for none
        int32_t first = -1;
        int32_t files = 0;
    };

    void ReadLine(const char* line, int size);
    QByteArray Part(int candidate, int column) const;
    QString Text(int candidate, int column) const;
    QString GameText(int game, int column) const;
    QString GameName(int game) const;
    QString Tooltip(int candidate) const;
    bool Passes(int candidate, const std::string& folded, ResultFilter kind) const;
    // Regroups `order_` by game, games in the order of their first file.
    void GroupOrder();
    // The files of `order_` that pass the filter, and where each game starts.
    void ShowFiltered();
    bool Less(int column, int a, int b) const;
    int GameRowOf(const QModelIndex& index) const;

    QByteArray report_;
    std::vector<File> files_;
    std::vector<Game> games_;
    std::vector<QString> groupNames_;   // per candidate, "" for none
    std::string folded_;                // every file's folded name without extension
    std::vector<uint32_t> foldedEnds_;  // where each file's folded name ends in folded_
    std::vector<int32_t> order_;        // every file, grouped by game, in sort order
    std::vector<int32_t> shown_;        // the files shown, in order
    std::vector<int32_t> gameStarts_;   // per shown game: its first file in shown_
    std::function<QString(int)> explain_;
    std::string filterText_;
    ResultFilter filterKind_ = ResultFilter::All;
    ReportCounts counts_;
};

}  // namespace varevor
