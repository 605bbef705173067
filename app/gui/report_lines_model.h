// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lines of a results report as a list model: the text is kept as the
// bytes it was written with and only the rows in view are turned into
// strings, so a report of 50,000 lines loads at once. A filter shows the
// candidate lines whose file name holds a text, the heading always.

#include <QAbstractListModel>
#include <QByteArray>
#include <QSize>
#include <QString>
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

    // Shows the heading and the candidate lines whose file name contains
    // text, ignoring letter case; an empty text shows every line.
    void SetFilter(const QString& text);

    // The line of the report a row shows, and the candidate of a row (-1
    // for the heading).
    int LineOfRow(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int CandidateOfRow(int row) const;
    // The file name part of a candidate line.
    QByteArray FileNameOfLine(int line) const;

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
    std::vector<int> rows_;  // lines shown, in order
    ReportCounts counts_;
    int longestLine_ = 0;
    QSize rowSize_;
};

}  // namespace varevor
