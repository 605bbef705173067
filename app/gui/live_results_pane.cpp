// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/live_results_pane.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace varevor {

// The games of the last update, one row each: the winner (or the game's
// first file and "nothing chosen") and its points. A changed game is bold
// and says in its tooltip what the stored settings choose.
class LiveGamesModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void Show(const LiveOutcome& outcome) {
        beginResetModel();
        games_ = outcome.games;
        endResetModel();
    }

    bool ChangedAt(int row) const { return games_[static_cast<std::size_t>(row)].changed; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(games_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section == 0 ? tr("Winner") : tr("Points");
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const LiveGame& game = games_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            if (index.column() == 1)
                return game.winner.empty() ? QString() : QString::number(game.points);
            if (game.winner.empty())
                return QString::fromStdString(game.firstName) + tr(" - nothing chosen");
            QString text = QString::fromStdString(game.winner);
            if (game.otherWinners > 0) text += tr(" (+%1 discs)").arg(game.otherWinners);
            return (game.changed ? QStringLiteral("* ") : QString()) + text;
        }
        if (role == Qt::FontRole && game.changed) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        if (role == Qt::ToolTipRole && game.changed) {
            return game.storedWinner.empty() ? tr("The stored settings choose nothing in this game")
                                             : tr("The stored settings choose %1")
                                                   .arg(QString::fromStdString(game.storedWinner));
        }
        if (role == Qt::TextAlignmentRole && index.column() == 1) {
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        }
        return {};
    }

private:
    std::vector<LiveGame> games_;
};

LiveResultsPane::LiveResultsPane(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("liveResultsPane"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(tr("Winners of the edited tables"), this);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    headline_ = new QLabel(this);
    headline_->setObjectName(QStringLiteral("liveHeadlineLabel"));
    headline_->setWordWrap(true);
    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("liveFilterEdit"));
    filter_->setPlaceholderText(tr("Filter games"));
    filter_->setClearButtonEnabled(true);
    model_ = new LiveGamesModel(this);
    proxy_ = new QSortFilterProxyModel(this);
    proxy_->setSourceModel(model_);
    proxy_->setFilterKeyColumn(0);
    proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    view_ = new QTreeView(this);
    view_->setObjectName(QStringLiteral("liveGamesView"));
    view_->setRootIsDecorated(false);
    view_->setUniformRowHeights(true);
    view_->setAlternatingRowColors(true);
    view_->setModel(proxy_);
    view_->header()->setStretchLastSection(false);
    view_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    view_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    layout->addWidget(title);
    layout->addWidget(headline_);
    layout->addWidget(filter_);
    layout->addWidget(view_, 1);
    connect(filter_, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
}

LiveResultsPane::~LiveResultsPane() = default;

void LiveResultsPane::Open(const std::string& source, const SelectionSettings& stored,
                           const ScanOptions& scan, const std::string& leaveOut) {
    const bool opened = results_.Open(source, stored, scan, leaveOut);
    filter_->setEnabled(opened);
    view_->setEnabled(opened);
    if (!opened) {
        model_->Show(LiveOutcome{});
        headline_->setText(QString::fromStdString(results_.problem()));
    }
}

void LiveResultsPane::Update(const SelectionSettings& edited) {
    if (!results_.ready()) return;
    const LiveOutcome& outcome = results_.Update(edited);
    model_->Show(outcome);
    const QLocale locale;
    headline_->setText(QString::fromStdString(ChangedGamesText(outcome.changedGames)) +
                       tr(" (%1 games, %2 files)")
                           .arg(locale.toString(static_cast<qlonglong>(outcome.games.size())),
                                locale.toString(outcome.candidates)));
}

int LiveResultsPane::shownGames() const { return proxy_->rowCount(); }

QString LiveResultsPane::ShownText(int row, int column) const {
    return proxy_->data(proxy_->index(row, column)).toString();
}

bool LiveResultsPane::ShownChanged(int row) const {
    return model_->ChangedAt(proxy_->mapToSource(proxy_->index(row, 0)).row());
}

}  // namespace varevor
