// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/results_table_model.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/candidates.h"
#include "engine/case_fold.h"

namespace varevor {
namespace {

// A candidate line: "<label>|  <points> (<parts>)| <file name>".
constexpr std::string_view kNameSeparator = "| ";
// Parts an archive's path from the name of the file inside it, as in "pack.zip :: Game.nes".
constexpr std::string_view kMemberSeparator = " :: ";

bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One folding for the names and what is typed: byte by byte for ASCII
// names (nearly all of them, and a million at once), Unicode's otherwise.
std::string FoldedText(std::string_view text) {
    if (IsAscii(text)) return Folded(text);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
        .toCaseFolded()
        .toStdString();
}

// A file name without its extension: "z" is to find games, not ".zip" files.
std::string_view WithoutExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot at the very start cuts nothing: ".nes" stays whole, or it would leave an empty name
    // that no typed text could find.
    return dot != std::string_view::npos && dot > 0 ? name.substr(0, dot) : name;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Natural order, letter case aside: a run of digits compares by its value.
int CompareNaturally(std::string_view a, std::string_view b) {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs are compared as text, without converting them, so a run too long for an
        // integer still works. Leading zeros are skipped first, which makes "007" and "7" equal.
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            while (i < a.size() && a[i] == '0') ++i;
            while (j < b.size() && b[j] == '0') ++j;
            std::size_t endA = i, endB = j;
            while (endA < a.size() && IsDigit(a[endA])) ++endA;
            while (endB < b.size() && IsDigit(b[endB])) ++endB;
            // With the zeros gone, the longer run is the greater number: in "Game 7" and "Game 10"
            // one digit meets two, so 7 comes first. Runs of equal length can then be compared as
            // plain text.
            if (endA - i != endB - j) return endA - i < endB - j ? -1 : 1;
            const int digits = a.substr(i, endA - i).compare(b.substr(j, endB - j));
            if (digits != 0) return digits;
            i = endA;
            j = endB;
            continue;
        }
        const unsigned char x = FoldCase(a[i]), y = FoldCase(b[j]);
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One side has run out, and the one with less left sorts first: "Game" before "Game 2". The
    // remainders are compared, not the whole sizes, because skipped zeros can leave i and j at
    // different places.
    return (a.size() - i) < (b.size() - j) ? -1 : (a.size() - i) > (b.size() - j) ? 1 : 0;
}

// Chosen files first, then what came nearest to it.
int ResultRank(int32_t result) {
    switch (result) {
        case RESULT_WILL_COPY:
            return 0;
        case RESULT_OUTRANKED:
            return 1;
        case RESULT_LOW_POINTS:
            return 2;
        case RESULT_EXCLUDED:
            return 3;
        default:
            return 4;
    }
}

// The dialog casts the index of its result combo to ResultFilter, so the combo's entries must
// stand in the order of the enumerators. A value outside them reaches the last return and keeps
// the file.
bool KindMatches(int32_t result, ResultFilter kind) {
    switch (kind) {
        case ResultFilter::All:
            return true;
        case ResultFilter::Chosen:
            return result == RESULT_WILL_COPY;
        case ResultFilter::Excluded:
            return result == RESULT_EXCLUDED;
        case ResultFilter::BelowCutoff:
            return result == RESULT_LOW_POINTS;
        case ResultFilter::Outranked:
            return result == RESULT_OUTRANKED;
    }
    return true;
}

// The label as ResultLabel gives it, padding included, must open the line; Text trims it for the
// cell. A line that opens with no known label gets 0.
int32_t ResultOfLabel(std::string_view line) {
    for (int32_t code : {RESULT_EXCLUDED, RESULT_LOW_POINTS, RESULT_OUTRANKED, RESULT_WILL_COPY}) {
        const char* label = ResultLabel(code);
        if (line.substr(0, std::strlen(label)) == label) return code;
    }
    return 0;
}

// A game row's internal id is 0; a file row's is its game's row plus one.
bool IsNumberColumn(int column) {
    // The number columns must stay side by side and in the order in which a line gives its
    // numbers, since column - PointsColumn is used as the place in File::points.
    return column >= ResultsTableModel::PointsColumn && column <= ResultsTableModel::ArtColumn;
}

}  // namespace

// Files keep offsets into report_ instead of copies of their names, so report_ must not change
// once the lines are read. A file's place in files_ is its candidate number, which the dialog also
// uses for the run's tables.
ResultsTableModel::ResultsTableModel(QByteArray report, QObject* parent)
    : QAbstractItemModel(parent), report_(std::move(report)) {
    const char* const begin = report_.constData();
    const char* const end = begin + report_.size();
    const char* line = begin;
    // The candidate lines follow the heading and end at the first blank
    // line: what follows it (what the scan passed over) is shown apart.
    for (int number = 0; line < end; ++number) {
        const char* lineEnd = static_cast<const char*>(std::memchr(line, '\n', end - line));
        // A last line without a newline ends with the report; the step past it then ends the loop.
        if (lineEnd == nullptr) lineEnd = end;
        if (number >= HEADING_LINES) {
            if (lineEnd == line) break;
            ReadLine(line, static_cast<int>(lineEnd - line));
        }
        line = lineEnd + 1;
    }
    // With no game numbers, each file becomes a game of its own. The dialog calls SetGames again
    // when the run's tables match the report.
    SetGames({});
}

// Adds one file, its folded name and its counts. files_ and foldedEnds_ must grow together, one
// entry a line, because Passes uses the same index for both.
void ResultsTableModel::ReadLine(const char* line, int size) {
    const std::string_view text(line, static_cast<std::size_t>(size));
    File file;
    file.result = ResultOfLabel(text);
    const std::size_t bar = text.find('|');
    const std::size_t first = text.find(kNameSeparator);
    const std::size_t second =
        first == std::string_view::npos ? first : text.find(kNameSeparator, first + 1);
    if (bar != std::string_view::npos && second != std::string_view::npos) {
        const char* at = line + bar + 1;
        const char* const stop = line + second;
        // The points come first, then the parts, with blanks, brackets and slashes skipped between
        // them: "|  120 (50/70)|" gives 120, 50 and 70. When no number is left, from_chars changes
        // nothing, so the remaining entries keep their initial value. The bound at the second
        // separator keeps digits of the file name out.
        for (int32_t& points : file.points) {
            while (at < stop && (*at == ' ' || *at == '(' || *at == '/')) ++at;
            at = std::from_chars(at, stop, points).ptr;
        }
        file.nameStart = static_cast<int32_t>(line - report_.constData() + second + 2);
        file.nameSize = static_cast<int32_t>(text.size() - second - 2);
    }
    const std::string_view name = text.substr(std::min(text.size(), second + 2));
    // pathEnd and folderEnd count from the start of the name. For "roms/pack.zip :: Game.nes"
    // pathEnd is 13 and folderEnd is 4; without a member pathEnd is the size of the whole name,
    // and without a folder folderEnd is -1.
    const std::size_t member = name.find(kMemberSeparator);
    file.pathEnd = static_cast<int32_t>(member == std::string_view::npos ? name.size() : member);
    // The search stops at pathEnd, so a slash inside the archive member does not count as a folder
    // of the disk path.
    const std::size_t slash = name.substr(0, static_cast<std::size_t>(file.pathEnd)).rfind('/');
    file.folderEnd = slash == std::string_view::npos ? -1 : static_cast<int32_t>(slash);
    // Folded names stand end to end in one string, and each name's end is recorded. They need ends
    // of their own because Unicode folding can change a name's length.
    folded_ += FoldedText(WithoutExtension(name));
    foldedEnds_.push_back(static_cast<uint32_t>(folded_.size()));
    files_.push_back(file);
    ++counts_.files;
    if (file.result == RESULT_WILL_COPY) ++counts_.chosen;
    if (file.result == RESULT_EXCLUDED) ++counts_.excluded;
    if (file.result == RESULT_LOW_POINTS) ++counts_.belowCutoff;
    if (file.result == RESULT_OUTRANKED) ++counts_.outranked;
}

// Takes one game number for each file, in candidate order. A list of another length is ignored and
// each file gets its own game. The order goes back to the report's, while the current filter stays
// in force.
void ResultsTableModel::SetGames(const std::vector<int32_t>& games) {
    beginResetModel();
    games_.clear();
    // Game numbers to places in games_, in the order games first appear.
    std::unordered_map<int32_t, int32_t> seen;
    for (std::size_t k = 0; k < files_.size(); ++k) {
        int32_t game = static_cast<int32_t>(games_.size());
        if (games.size() == files_.size()) {
            // Neighbours of the same game skip the map lookup, which saves time when a game's
            // files follow each other.
            if (k > 0 && games[k] == games[k - 1]) {
                game = files_[k - 1].game;
            } else {
                // try_emplace gives the place already stored for a known game and stores the new
                // one otherwise. Numbers 7, 7, 3, 7 give places 0, 0, 1, 0.
                game = seen.try_emplace(games[k], game).first->second;
            }
        }
        // A place equal to the size of games_ means a new game: no chosen file yet, this file as
        // its first, and no files counted so far.
        if (game == static_cast<int32_t>(games_.size())) games_.push_back({-1, int32_t(k), 0});
        files_[k].game = game;
        Game& of = games_[static_cast<std::size_t>(game)];
        ++of.files;
        // If several files of a game are chosen, the first in the report stands for the game.
        if (of.chosen < 0 && files_[k].result == RESULT_WILL_COPY) of.chosen = int32_t(k);
    }
    order_.resize(files_.size());
    std::iota(order_.begin(), order_.end(), 0);
    GroupOrder();
    ShowFiltered();
    endResetModel();
}

// Names are indexed by candidate, and GameName looks up the one at a game's first file. An empty
// or absent entry falls back to a title made from the file name.
void ResultsTableModel::SetGroupNames(std::vector<QString> names) {
    groupNames_ = std::move(names);
    // Group names show in game rows, so the signal covers the top level alone. With no rows there
    // would be no valid index to send.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMN_COUNT - 1));
}

// The function is called when a tooltip is asked for, so no explanation is prepared ahead for a
// large report. Whatever it captures must live as long as the model can be asked.
void ResultsTableModel::SetExplanation(std::function<QString(int)> explain) {
    explain_ = std::move(explain);
}

// Brings the files of a game together without disturbing their order, in two passes over order_.
// Games stand in the order in which their first files appear. If files 0 and 2 are of one game and
// 1 of another, the order 2, 1, 0 becomes 2, 0, 1. SetGames must have filled the file counts
// first.
void ResultsTableModel::GroupOrder() {
    std::vector<int32_t> rank(games_.size(), -1);
    std::vector<int32_t> starts;
    starts.reserve(games_.size() + 1);
    for (int32_t file : order_) {
        const auto game = static_cast<std::size_t>(files_[static_cast<std::size_t>(file)].game);
        if (rank[game] >= 0) continue;
        rank[game] = static_cast<int32_t>(starts.size());
        starts.push_back(games_[game].files);
    }
    // Where each game's files start in the grouped order.
    int32_t next = 0;
    // Turns counts into starting places: exchange stores the running total and hands back the
    // count to add to it. Counts 2, 1 become starts 0, 2.
    for (int32_t& start : starts) next += std::exchange(start, next);
    std::vector<int32_t> grouped(order_.size());
    for (int32_t file : order_) {
        const auto game = static_cast<std::size_t>(files_[static_cast<std::size_t>(file)].game);
        // The start moves on with each file placed, so it is the next free slot of that game.
        grouped[static_cast<std::size_t>(starts[static_cast<std::size_t>(rank[game])]++)] = file;
    }
    order_ = std::move(grouped);
}

// Rebuilds shown_, the candidates that pass, and gameStarts_, where each shown game begins in it.
// A game row exists only if one of its files passes. Callers must wrap this in a model reset,
// since row numbers change.
void ResultsTableModel::ShowFiltered() {
    shown_.clear();
    gameStarts_.clear();
    for (int32_t file : order_) {
        if (!Passes(file, filterText_, filterKind_)) continue;
        // Comparing with the last shown file is enough because GroupOrder has put each game's
        // files together; in an ungrouped order one game would get several rows.
        const bool newGame =
            shown_.empty() || files_[static_cast<std::size_t>(shown_.back())].game !=
                                  files_[static_cast<std::size_t>(file)].game;
        if (newGame) gameStarts_.push_back(static_cast<int32_t>(shown_.size()));
        shown_.push_back(file);
    }
}

// The text must already be folded as the names were. An empty text keeps whatever the result
// filter keeps.
bool ResultsTableModel::Passes(int candidate, const std::string& folded, ResultFilter kind) const {
    const auto at = static_cast<std::size_t>(candidate);
    if (!KindMatches(files_[at].result, kind)) return false;
    if (folded.empty()) return true;
    // The search is confined to this file's slice of folded_, so a match cannot run from the end
    // of one name into the next.
    const std::size_t start = at == 0 ? 0 : foldedEnds_[at - 1];
    return std::string_view(folded_).substr(start, foldedEnds_[at] - start).find(folded) !=
           std::string_view::npos;
}

void ResultsTableModel::SetFilter(const QString& text, ResultFilter kind) {
    beginResetModel();
    filterText_ = FoldedText(text.toStdString());
    filterKind_ = kind;
    // The grouped order stands; only what is shown of it is chosen anew.
    ShowFiltered();
    endResetModel();
}

// Must be a strict order, false for equal files, because stable_sort depends on it. File names
// without a folder or archive give an empty part and so come first in an ascending sort of that
// column.
bool ResultsTableModel::Less(int column, int a, int b) const {
    const File& x = files_[static_cast<std::size_t>(a)];
    const File& y = files_[static_cast<std::size_t>(b)];
    if (column == ResultColumn) return ResultRank(x.result) < ResultRank(y.result);
    if (IsNumberColumn(column)) {
        return x.points[column - PointsColumn] < y.points[column - PointsColumn];
    }
    const QByteArray left = Part(a, column), right = Part(b, column);
    return CompareNaturally(std::string_view(left.constData(), std::size_t(left.size())),
                            std::string_view(right.constData(), std::size_t(right.size()))) < 0;
}

void ResultsTableModel::sort(int column, Qt::SortOrder order) {
    beginResetModel();
    // Sorting starts from the report's order, so an earlier sort leaves no trace. Column -1, the
    // header's state without an indicator, skips the sort and restores that order.
    std::iota(order_.begin(), order_.end(), 0);
    if (column >= 0 && column < COLUMN_COUNT) {
        // Stable: equal files keep the report's order, either way round.
        if (order == Qt::AscendingOrder) {
            std::stable_sort(order_.begin(), order_.end(),
                             [&](int32_t a, int32_t b) { return Less(column, a, b); });
        } else {
            // The arguments are swapped instead of the result being reversed, which would also
            // turn round the files that are equal.
            std::stable_sort(order_.begin(), order_.end(),
                             [&](int32_t a, int32_t b) { return Less(column, b, a); });
        }
    }
    // Grouping after the sort places a game where its foremost file landed: by descending points,
    // that is its best file. Within the game the files keep the sorted order.
    GroupOrder();
    ShowFiltered();
    endResetModel();
}

QModelIndex ResultsTableModel::index(int row, int column, const QModelIndex& parent) const {
    if (!hasIndex(row, column, parent)) return {};
    if (!parent.isValid()) return createIndex(row, column, quintptr(0));
    // The game's row is stored plus one so that files of game row 0 differ from game rows, whose
    // id is 0. The third file of game row 4 has row 2 and id 5.
    return createIndex(row, column, quintptr(parent.row()) + 1);
}

QModelIndex ResultsTableModel::parent(const QModelIndex& child) const {
    if (!child.isValid() || IsGame(child)) return {};
    const int game = static_cast<int>(child.internalId() - 1);
    // The parent is in column 0, the one column under which rowCount reports children.
    return createIndex(game, 0, quintptr(0));
}

int ResultsTableModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return shownGames();
    if (!IsGame(parent) || parent.column() != 0) return 0;
    const auto game = static_cast<std::size_t>(parent.row());
    // A game's files run to the start of the next game, or to the end of shown_ for the last one.
    // With starts 0, 2 and three files shown, the games have 2 and 1 rows.
    const int32_t end = game + 1 < gameStarts_.size() ? gameStarts_[game + 1] : shownFiles();
    return end - gameStarts_[game];
}

int ResultsTableModel::columnCount(const QModelIndex&) const { return COLUMN_COUNT; }

int ResultsTableModel::GameRowOf(const QModelIndex& index) const {
    return static_cast<int>(IsGame(index) ? index.row() : index.internalId() - 1);
}

bool ResultsTableModel::IsGame(const QModelIndex& index) const {
    return index.isValid() && index.internalId() == 0;
}

// Gives -1 for an invalid index or one of another model. The index must date from after the last
// reset, because its rows are looked up in the present gameStarts_ and shown_.
int ResultsTableModel::CandidateOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) return -1;
    const int32_t start = gameStarts_[static_cast<std::size_t>(GameRowOf(index))];
    if (!IsGame(index)) return shown_[static_cast<std::size_t>(start + index.row())];
    const Game& game = games_[static_cast<std::size_t>(
        files_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(start)])].game)];
    // A game row stands for its chosen file even when the filter hides that file, and for its
    // first file when none was chosen.
    return game.chosen >= 0 ? game.chosen : game.first;
}

QModelIndex ResultsTableModel::FirstFile() const {
    // A shown game has at least one file, so the inner index is valid whenever there is a game
    // row.
    return shownGames() > 0 ? index(0, 0, index(0, 0)) : QModelIndex();
}

QByteArray ResultsTableModel::DisplayNameOf(int candidate) const {
    const File& file = files_[static_cast<std::size_t>(candidate)];
    // The bytes are not copied: the result points into report_, has no terminating zero of its
    // own, and must not outlive the model.
    return QByteArray::fromRawData(report_.constData() + file.nameStart, file.nameSize);
}

bool ResultsTableModel::AnyFileHas(int column) const {
    // Looks at the whole report and not at the shown files, so a filter does not affect the
    // answer. Any column other than FolderColumn is answered as the archive column.
    return std::any_of(files_.begin(), files_.end(), [column](const File& file) {
        return column == FolderColumn ? file.folderEnd >= 0 : file.pathEnd < file.nameSize;
    });
}

QString ResultsTableModel::WidestNumber(int column) const {
    if (!IsNumberColumn(column)) return QString();
    int32_t low = 0, high = 0;
    for (const File& file : files_) {
        low = std::min(low, file.points[column - PointsColumn]);
        high = std::max(high, file.points[column - PointsColumn]);
    }
    const QString lowText = QString::number(low), highText = QString::number(high);
    // The lowest number can be the wider one because of its sign: -100 needs more room than 99.
    // Both start at 0, so there is at least one digit to measure.
    return lowText.size() > highText.size() ? lowText : highText;
}

QByteArray ResultsTableModel::Part(int candidate, int column) const {
    const File& file = files_[static_cast<std::size_t>(candidate)];
    const char* name = report_.constData() + file.nameStart;
    const bool member = file.pathEnd < file.nameSize;
    // Without a folder folderEnd is -1, which makes this 0, the start of the name. In
    // "roms/pack.zip :: Game.nes" the archive is bytes 5 to 12 and the member starts at 17.
    const int32_t afterFolder = file.folderEnd + 1;
    switch (column) {
        case FolderColumn:
            return QByteArray::fromRawData(name, std::max(file.folderEnd, 0));
        case ArchiveColumn:
            return member ? QByteArray::fromRawData(name + afterFolder, file.pathEnd - afterFolder)
                          : QByteArray();
        case NameColumn: {
            const int32_t start =
                member ? file.pathEnd + static_cast<int32_t>(kMemberSeparator.size()) : afterFolder;
            return QByteArray::fromRawData(name + start, file.nameSize - start);
        }
        default:
            return QByteArray();
    }
}

QString ResultsTableModel::Text(int candidate, int column) const {
    const File& file = files_[static_cast<std::size_t>(candidate)];
    if (column == ResultColumn) return QString::fromLatin1(ResultLabel(file.result)).trimmed();
    if (IsNumberColumn(column)) return QString::number(file.points[column - PointsColumn]);
    return QString::fromUtf8(Part(candidate, column));
}

QString ResultsTableModel::GameName(int game) const {
    const Game& of = games_[static_cast<std::size_t>(game)];
    const auto first = static_cast<std::size_t>(of.first);
    // A clone list's name for the group goes before a title cut from the file name.
    if (first < groupNames_.size() && !groupNames_[first].isEmpty()) return groupNames_[first];
    // The title of its first file: its name before the first tag.
    const QString name = Text(of.first, NameColumn);
    int cut = name.size();
    for (const char* tag : {" (", " ["}) {
        const int at = name.indexOf(QLatin1String(tag));
        // The earliest tag wins: "Game (USA) [!].nes" gives "Game". A tag at the very start is
        // passed over, since cutting there would leave no title.
        if (at > 0) cut = std::min(cut, at);
    }
    // Without a tag the extension goes instead, so "Tetris.gb" gives "Tetris"; with a tag it has
    // already been cut off.
    if (cut == name.size()) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) cut = dot;
    }
    return name.left(cut);
}

// Here game is a place in games_, not a row of the view; the two differ once the table is sorted
// or filtered.
QString ResultsTableModel::GameText(int game, int column) const {
    const Game& of = games_[static_cast<std::size_t>(game)];
    switch (column) {
        case ResultColumn:
            // Counts the game's files in the report, so with a filter the number can exceed the
            // rows under it.
            return of.files == 1 ? tr("1 file") : tr("%1 files").arg(of.files);
        case PointsColumn:
            return of.chosen >= 0 ? Text(of.chosen, PointsColumn) : QString();
        case FolderColumn:
            return Text(of.first, FolderColumn);
        case NameColumn:
            // Both names go into one arg call, so a "%2" within the title is left as it is instead
            // of being filled in.
            return of.chosen >= 0
                       ? tr("%1, chosen: %2").arg(GameName(game), Text(of.chosen, NameColumn))
                       : tr("%1, none chosen").arg(GameName(game));
        default:
            return QString();
    }
}

QString ResultsTableModel::Tooltip(int candidate) const {
    QString tip = QString::fromUtf8(DisplayNameOf(candidate));
    const QString why = explain_ ? explain_(candidate) : QString();
    if (!why.isEmpty()) tip += QLatin1Char('\n') + why;
    return tip;
}

QVariant ResultsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const int candidate = CandidateOf(index);
    // CandidateOf answers a game row with a file of that same game, so this finds the place in
    // games_ for both kinds of row.
    const int game = files_[static_cast<std::size_t>(candidate)].game;
    switch (role) {
        case Qt::DisplayRole:
            return IsGame(index) ? GameText(game, index.column()) : Text(candidate, index.column());
        case Qt::ToolTipRole:
            // A game row gives its name text over any column, so a title too long for its cell can
            // be read in full.
            return IsGame(index) ? GameText(game, NameColumn) : Tooltip(candidate);
        case Qt::TextAlignmentRole:
            if (IsNumberColumn(index.column()))
                return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
            return {};
        default:
            return {};
    }
}

QVariant ResultsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    // Headings of number columns are aligned as data aligns their cells.
    if (role == Qt::TextAlignmentRole && IsNumberColumn(section))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case ResultColumn:
            return tr("Result");
        case PointsColumn:
            return tr("Points");
        case RegionColumn:
            return tr("Region");
        case OptionColumn:
            return tr("Option");
        case TextColumn:
            return tr("Text");
        case ArtColumn:
            return tr("Art");
        case FolderColumn:
            return tr("Folder");
        case ArchiveColumn:
            return tr("Archive");
        case NameColumn:
            return tr("Name");
        default:
            return {};
    }
}

}  // namespace varevor
