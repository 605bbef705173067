// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/run_summary.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

namespace varevor {
namespace {

QString Count(int n) { return QLocale().toString(n); }

QString Files(int n) {
    return n == 1 ? QStringLiteral("1 file") : Count(n) + QStringLiteral(" files");
}

}  // namespace

QString DurationText(qint64 elapsedMs) {
    if (elapsedMs < 60000)
        return QStringLiteral("%1 s").arg(QLocale().toString(elapsedMs / 1000.0, 'f', 1));
    const qint64 seconds = (elapsedMs + 500) / 1000;
    return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
}

QString RunSummaryText(RunKind kind, const RunOutcome& outcome, qint64 elapsedMs) {
    const QString head = (kind == RunKind::Preview   ? QStringLiteral("Preview")
                          : kind == RunKind::CopyAll ? QStringLiteral("Copy All")
                                                     : QStringLiteral("Last run")) +
                         QStringLiteral(" (%1): ").arg(DurationText(elapsedMs));
    if (outcome.sourceFailed)
        return head + QStringLiteral("the source directory could not be read, no files copied");
    if (kind != RunKind::CopyAll && !outcome.selected) {
        return head + (outcome.cancelled ? QStringLiteral("cancelled, no files copied")
                                         : QStringLiteral("no files copied"));
    }
    QStringList parts;
    const CopyTally& copy = outcome.copy;
    if (kind == RunKind::CopyAll) {
        parts << Files(copy.requested);
    } else {
        parts << Files(outcome.found) + QStringLiteral(" scored")
              << Count(outcome.chosen) + QStringLiteral(" chosen");
    }
    if (kind == RunKind::Preview) {
        parts << QStringLiteral("nothing copied");
    } else if (copy.ran) {
        parts << Count(copy.copied) + QStringLiteral(" copied")
              << Count(copy.skipped + copy.alreadyInPlace) + QStringLiteral(" skipped")
              << Count(static_cast<int>(copy.failures.size())) + QStringLiteral(" failed");
        if (outcome.cancelled) parts << QStringLiteral("then cancelled");
    } else {
        parts << QStringLiteral("cancelled before copying");
    }
    if (outcome.ignored > 0) {
        parts << Files(outcome.ignored) + QStringLiteral(" left out by the 50,000-file limit");
    }
    return head + parts.join(QStringLiteral(", "));
}

}  // namespace varevor
