// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Lowers the file-size limit of the process for its lifetime, so that a
// write beyond it fails with EFBIG instead of ending the process.

#include <signal.h>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        signal(SIGXFSZ, previousHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*previousHandler_)(int) = nullptr;
    bool ok_ = false;
};
