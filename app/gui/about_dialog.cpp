// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/about_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <QtGlobal>

#include "app/gui/main_window.h"
#include "app/version/version.h"

namespace varevor {

QString AboutText(const std::filesystem::path& dataDirectory) {
    const QString directory = QString::fromStdString(dataDirectory.string()).toHtmlEscaped();
    return QStringLiteral(
               "<h3>varevor %1</h3>"
               "<p>Picks the best dump of every game in a ROM directory and copies it.</p>"
               "<p>Licensed under the GNU General Public License, version 3 or later "
               "(GPL-3.0-or-later). varevor comes with ABSOLUTELY NO WARRANTY; you may "
               "share and change it under the terms of that licence.</p>"
               "<p>The clone lists, which join a game's regional titles, are unexpectedpanda's "
               "published lists, Copyright (c) 2022, unexpectedpanda, under the BSD 3-Clause "
               "License (its text is in the clonelists folder installed with varevor).</p>"
               "<p>Qt %2 (built with Qt %3)</p>"
               "<p>Data directory, which holds varevor.dat, varevor.log and results.txt:<br>"
               "<b>%4</b></p>")
        .arg(QString::fromLatin1(kVersion), QString::fromLatin1(qVersion()),
             QStringLiteral(QT_VERSION_STR), directory);
}

AboutDialog::AboutDialog(const std::filesystem::path& dataDirectory, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowTitle(tr("About varevor"));

    auto* iconLabel = new QLabel;
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setPixmap(MakeAppIcon().pixmap(64, 64));
    iconLabel->setAlignment(Qt::AlignTop);

    auto* textLabel = new QLabel(AboutText(dataDirectory));
    textLabel->setObjectName(QStringLiteral("aboutTextLabel"));
    textLabel->setTextFormat(Qt::RichText);
    textLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    textLabel->setWordWrap(true);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->setObjectName(QStringLiteral("closeButtonBox"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(iconLabel);
    row->addWidget(textLabel, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(buttons);
    setMinimumWidth(420);
}

}  // namespace varevor
