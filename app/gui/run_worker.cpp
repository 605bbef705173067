// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/gui/run_worker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <utility>

namespace varevor {

RunWorker::RunWorker(QObject* parent) : QObject(parent) {}

RunWorker::~RunWorker() {
    Wait();
    if (thread_.joinable()) thread_.join();
}

bool RunWorker::Start(std::function<void()> work, std::function<void()> done) {
    if (busy_) return false;
    if (thread_.joinable()) thread_.join();
    busy_ = true;
    done_ = std::move(done);
    thread_ = std::thread([this, work = std::move(work)] {
        work();
        QMetaObject::invokeMethod(this, &RunWorker::Finished, Qt::QueuedConnection);
    });
    return true;
}

void RunWorker::Finished() {
    thread_.join();
    const std::function<void()> done = std::move(done_);
    done_ = nullptr;
    busy_ = false;  // `done` may start the next step, or close the window
    if (done) done();
}

void RunWorker::Wait() {
    // The run's end comes as a queued call: an event that ends the wait.
    while (busy_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace varevor
