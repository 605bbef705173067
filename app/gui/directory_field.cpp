// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/directory_field.h"

#include <QAction>
#include <QCompleter>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QUrl>

namespace varevor {
namespace {

QString StoreKey(const QString& key) { return QStringLiteral("recent/") + key; }

}  // namespace

QString DroppedDirectory(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return {};
    const QUrl url = data->urls().constFirst();
    if (!url.isLocalFile()) return {};
    const QFileInfo info(url.toLocalFile());
    return info.isDir() ? QDir::cleanPath(info.absoluteFilePath()) : QString();
}

DirectoryField::DirectoryField(QLineEdit* field)
    : DirectoryField(field, QString(), DesktopStore()) {}

DirectoryField::DirectoryField(QLineEdit* field, const QString& recentKey, DesktopStore store)
    : QObject(field), field_(field), recentKey_(recentKey), store_(std::move(store)) {
    // Directories only, as the file system has them; the model reads them
    // on a thread of its own, so typing never waits for a slow disk.
    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model->setRootPath(QString());
    auto* completer = new QCompleter(model, this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    field_->setCompleter(completer);

    field_->setAcceptDrops(true);
    field_->installEventFilter(this);

    if (recentKey_.isEmpty()) return;
    menu_ = new QMenu(field_);
    menu_->setObjectName(field_->objectName() + QStringLiteral("RecentMenu"));
    recentAction_ = field_->addAction(field_->style()->standardIcon(QStyle::SP_ArrowDown),
                                      QLineEdit::TrailingPosition);
    recentAction_->setObjectName(field_->objectName() + QStringLiteral("RecentAction"));
    recentAction_->setToolTip(tr("Directories used recently"));
    connect(recentAction_, &QAction::triggered, this, [this] {
        FillMenu();
        menu_->popup(field_->mapToGlobal(QPoint(0, field_->height())));
    });
    FillMenu();
}

void DirectoryField::FillMenu() {
    menu_->clear();
    const QStringList recent = Recent();
    for (const QString& directory : recent) {
        QAction* action = menu_->addAction(directory);
        connect(action, &QAction::triggered, this,
                [this, directory] { field_->setText(directory); });
    }
    if (recent.isEmpty()) menu_->addAction(tr("No directories used yet"))->setEnabled(false);
    if (recentAction_ != nullptr) recentAction_->setEnabled(!recent.isEmpty());
}

void DirectoryField::Remember(const QString& directory) {
    if (recentKey_.isEmpty() || directory.isEmpty()) return;
    QStringList recent = Recent();
    recent.removeAll(directory);
    recent.prepend(directory);
    while (recent.size() > MAX_RECENT) recent.removeLast();
    store_.SetValue(StoreKey(recentKey_), recent);
    FillMenu();
}

QStringList DirectoryField::Recent() const {
    if (recentKey_.isEmpty()) return {};
    return store_.Value(StoreKey(recentKey_)).toStringList();
}

bool DirectoryField::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            // Anything but one folder is left to the field, which takes text.
            if (DroppedDirectory(drag->mimeData()).isEmpty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            const QString directory = DroppedDirectory(drop->mimeData());
            if (directory.isEmpty()) return false;
            field_->setText(directory);
            field_->setFocus();
            drop->acceptProposedAction();
            return true;
        }
        default:
            return QObject::eventFilter(watched, event);
    }
}

}  // namespace varevor
