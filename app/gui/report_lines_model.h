// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a results report as a list model: the text is kept as the
// bytes it was written with and only the rows in view are turned into
// strings, so a report of 50,000 lines loads at once. The rows are the
// candidate lines only: the column heading is shown apart from them, so it
// neither scrolls away nor can be selected, and the lines after the blank
// line that ends the candidates (what the scan passed over) are no rows. A
// filter shows the candidate lines whose file name, without its extension,
// holds a text; the lines of every other game are shaded alike, so that
// games stand apart.

#include <QAbstractListModel>
#include <QByteArray>
#include <QSize>
#include <QString>
#include <cstdint>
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

class ReportLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Lines before the first candidate: the column heading and a blank line.
    static constexpr int HEADING_LINES = 2;

    explicit ReportLinesModel(QByteArray report, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Shows the candidate lines whose file name without its extension
    // contains text, ignoring letter case; an empty text shows every line.
    void SetFilter(const QString& text);

    // The line of the report a row shows, and the candidate of a row.
    int LineOfRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int CandidateOfRow(int row) const;
    // The file name part of a candidate line.
    QByteArray FileNameOfLine(int line) const;
    // The column heading, the report's first line.
    QString HeadingText() const;
    // The game of every candidate, in candidate order (any numbers that are
    // equal within a game and change between games); lines of every other
    // game are shaded. Empty: no shading.
    void SetGames(std::vector<int32_t> games);
    // The game group of every candidate by the run's clone lists, in
    // candidate order ("" for none): a row's tooltip names it.
    void SetGroups(std::vector<QString> groups);

    int lineCount() const { return static_cast<int>(lineStarts_.size()); }
    // Bytes of the longest line: no line takes more characters.
    int longestLine() const { return longestLine_; }
    // The size every row takes, so that a view that asks one row for all
    // (uniform item sizes) still shows the longest line whole.
    void SetRowSize(QSize size) { rowSize_ = size; }
    const ReportCounts& counts() const { return counts_; }

private:
    QByteArray LineBytes(int line) const;

    QByteArray report_;
    std::vector<int> lineStarts_;
    std::vector<int> rows_;        // lines shown, in order
    std::vector<bool> shaded_;     // per candidate: its game is one of every other
    std::vector<QString> groups_;  // per candidate: its game group, "" for none
    ReportCounts counts_;
    int longestLine_ = 0;
    QSize rowSize_;
};

}  // namespace varevor
