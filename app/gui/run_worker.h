// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a sort or a copy-all on a thread of its own, so that the window goes
// on painting and answering its Cancel while the run lists, scores and
// copies; says so on the window's thread when the run is over.

#include <QObject>
#include <functional>
#include <thread>

namespace varevor {

class RunWorker : public QObject {
    Q_OBJECT
public:
    explicit RunWorker(QObject* parent = nullptr);
    // Waits for a run still at work (see Wait).
    ~RunWorker() override;

    // Starts `work` on the worker thread, unless a run is at work already;
    // `done` runs on this object's thread once `work` has returned.
    bool Start(std::function<void()> work, std::function<void()> done);
    // From Start until `done` is called.
    bool busy() const { return busy_; }
    // Waits until the run is over, handling the window's events meanwhile:
    // the run may be waiting on a popup that the window shows.
    void Wait();

private:
    void Finished();

    std::thread thread_;
    std::function<void()> done_;
    bool busy_ = false;
};

}  // namespace varevor
