// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/report_lines_model.h"

#include <QPalette>
#include <algorithm>
#include <numeric>

namespace varevor {
namespace {

// A candidate line: "<label>|  <points>| <file name>".
constexpr char kNameSeparator[] = "| ";

bool StartsWith(const QByteArray& line, const char* label) { return line.startsWith(label); }

// A file name without its extension: "z" is to find games, not ".zip" files.
QByteArray WithoutExtension(const QByteArray& name) {
    const int dot = name.lastIndexOf('.');
    return dot > 0 ? name.left(dot) : name;
}

}  // namespace

ReportLinesModel::ReportLinesModel(QByteArray report, QObject* parent)
    : QAbstractListModel(parent), report_(std::move(report)) {
    int start = 0;
    while (start < report_.size()) {
        lineStarts_.push_back(start);
        const int end = report_.indexOf('\n', start);
        if (end < 0) break;
        start = end + 1;
    }
    // The candidate lines end at the first blank line after the heading:
    // what follows it (what the scan passed over) is shown apart.
    int candidateEnd = HEADING_LINES;
    while (candidateEnd < lineCount() && !LineBytes(candidateEnd).isEmpty()) ++candidateEnd;
    lineStarts_.resize(static_cast<std::size_t>(std::min(candidateEnd, lineCount())));
    for (int line = 0; line < lineCount(); ++line) {
        longestLine_ = std::max(longestLine_, static_cast<int>(LineBytes(line).size()));
    }
    rows_.resize(lineStarts_.size() - std::min(lineStarts_.size(), std::size_t{HEADING_LINES}));
    std::iota(rows_.begin(), rows_.end(), int{HEADING_LINES});
    for (int line = HEADING_LINES; line < lineCount(); ++line) {
        const QByteArray text = LineBytes(line);
        ++counts_.files;
        if (StartsWith(text, "WILL COPY "))
            ++counts_.chosen;
        else if (StartsWith(text, "Excluded  "))
            ++counts_.excluded;
        else if (StartsWith(text, "Low Points"))
            ++counts_.belowCutoff;
        else if (StartsWith(text, "Outranked "))
            ++counts_.outranked;
    }
}

QByteArray ReportLinesModel::LineBytes(int line) const {
    const int start = lineStarts_[static_cast<std::size_t>(line)];
    int end = report_.indexOf('\n', start);
    if (end < 0) end = static_cast<int>(report_.size());
    return QByteArray::fromRawData(report_.constData() + start, end - start);
}

int ReportLinesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ReportLinesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::SizeHintRole && rowSize_.isValid()) return rowSize_;
    if (role == Qt::BackgroundRole) {
        const auto candidate = static_cast<std::size_t>(CandidateOfRow(index.row()));
        if (candidate < shaded_.size() && shaded_[candidate]) return QPalette().alternateBase();
        return {};
    }
    if (role == Qt::ToolTipRole) {
        const auto candidate = static_cast<std::size_t>(CandidateOfRow(index.row()));
        if (candidate < groups_.size() && !groups_[candidate].isEmpty())
            return tr("Game: %1").arg(groups_[candidate]);
        return {};
    }
    if (role != Qt::DisplayRole) return {};
    return QString::fromUtf8(LineBytes(LineOfRow(index.row())));
}

int ReportLinesModel::CandidateOfRow(int row) const { return LineOfRow(row) - HEADING_LINES; }

QString ReportLinesModel::HeadingText() const {
    return lineCount() > 0 ? QString::fromUtf8(LineBytes(0)) : QString();
}

void ReportLinesModel::SetGames(std::vector<int32_t> games) {
    shaded_.assign(games.size(), false);
    bool shaded = false;
    for (std::size_t k = 1; k < games.size(); ++k) {
        if (games[k] != games[k - 1]) shaded = !shaded;
        shaded_[k] = shaded;
    }
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::BackgroundRole});
}

void ReportLinesModel::SetGroups(std::vector<QString> groups) {
    groups_ = std::move(groups);
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1), {Qt::ToolTipRole});
}

QByteArray ReportLinesModel::FileNameOfLine(int line) const {
    const QByteArray text = LineBytes(line);
    const int first = text.indexOf(kNameSeparator);
    const int name = first < 0 ? -1 : text.indexOf(kNameSeparator, first + 1);
    return name < 0 ? QByteArray() : text.mid(name + 2);
}

void ReportLinesModel::SetFilter(const QString& text) {
    beginResetModel();
    rows_.clear();
    const QByteArray wanted = text.toUtf8().toLower();
    for (int line = HEADING_LINES; line < lineCount(); ++line) {
        if (wanted.isEmpty() || WithoutExtension(FileNameOfLine(line)).toLower().contains(wanted)) {
            rows_.push_back(line);
        }
    }
    endResetModel();
}

}  // namespace varevor
