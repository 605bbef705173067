// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What a directory field offers besides typing: the directories under what
// is typed as completions, a list of the directories used recently behind
// a button at the field's end, and a folder dropped on it from a file
// manager.

#include <QObject>
#include <QString>
#include <QStringList>

#include "app/gui/desktop_store.h"

class QAction;
class QLineEdit;
class QMenu;
class QMimeData;

namespace varevor {

class DirectoryField : public QObject {
    Q_OBJECT
public:
    // A field that keeps no recent directories.
    explicit DirectoryField(QLineEdit* field);
    // A field whose recent directories are kept in store under recentKey.
    DirectoryField(QLineEdit* field, const QString& recentKey, DesktopStore store);

    // Puts a directory first in the field's recent list (kept in the data
    // directory's desktop store, at most MAX_RECENT of them).
    void Remember(const QString& directory);
    QStringList Recent() const;
    // The menu of recent directories; its actions fill the field.
    QMenu* recentMenu() const { return menu_; }
    // The button at the field's end that opens that menu.
    QAction* recentAction() const { return recentAction_; }

    static constexpr int MAX_RECENT = 10;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillMenu();

    QLineEdit* field_;
    QString recentKey_;
    DesktopStore store_;
    QMenu* menu_ = nullptr;
    QAction* recentAction_ = nullptr;
};

// The local directory a drag carries: its only URL, when that is a local
// directory; empty otherwise.
QString DroppedDirectory(const QMimeData* data);

}  // namespace varevor
