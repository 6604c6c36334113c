#pragma once

#include <QRunnable>
#include <QSemaphore>
#include <QThreadPool>
#include <cstddef>
#include <exception>
#include <memory>
#include <vector>

namespace korva::platform {

namespace sidebyside {

// One part, run by a thread of Qt's pool or, when none has taken it yet, by
// the caller itself.
template <class Work>
class Part final : public QRunnable {
public:
    Part(const Work& work, size_t k) : work_(work), k_(k) { setAutoDelete(false); }
    void run() override
    {
        try {
            work_(k_);
        } catch (...) {
            failure = std::current_exception();
        }
        done_.release();
    }
    void wait() { done_.acquire(); }

    std::exception_ptr failure;

private:
    const Work& work_;
    size_t k_;
    QSemaphore done_;
};

} // namespace sidebyside

// Runs work(0) to work(count - 1) side by side: the first on the calling
// thread, the others on the threads of Qt's pool, which outlive the call (a
// thread's own caches, its fonts above all, stay warm for the next document);
// a part no thread has taken when the caller is done with its own is run by
// the caller, so a busy pool delays the work and never blocks it. Returns
// when every one is done; the first failure, in their order, is thrown then.
template <class Work>
void sideBySide(size_t count, const Work& work)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    std::vector<std::unique_ptr<sidebyside::Part<Work>>> others;
    others.reserve(count);
    for (size_t k = 1; k < count; ++k) {
        others.push_back(std::make_unique<sidebyside::Part<Work>>(work, k));
        pool.start(others.back().get());
    }
    std::exception_ptr failure;
    try {
        if (count > 0) work(size_t(0));
    } catch (...) {
        failure = std::current_exception();
    }
    for (auto& part : others) {
        if (pool.tryTake(part.get())) part->run();
        part->wait();
        if (!failure) failure = part->failure;
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace korva::platform
