#include "platform/core/SideBySide.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

using namespace korva::platform;

// Every part runs once, and the failure thrown is the first part's that failed,
// whichever failed first in time.
TEST(SideBySide, EveryPartRunsOnceAndTheFirstFailureInOrderIsThrown)
{
    std::vector<std::atomic<int>> runs(6);
    sideBySide(runs.size(), [&](size_t k) { ++runs[k]; });
    for (const auto& r : runs) EXPECT_EQ(r.load(), 1);

    try {
        sideBySide(4, [](size_t k) {
            if (k == 3) throw std::runtime_error("three");
            if (k == 1) {
                QThread::msleep(50);
                throw std::runtime_error("one");
            }
        });
        FAIL() << "no failure thrown";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "one");
    }
}

// With every thread of the pool taken, the caller runs the parts no thread took.
TEST(SideBySide, ABusyPoolDelaysThePartsAndNeverBlocksThem)
{
    QThreadPool& pool = *QThreadPool::globalInstance();
    QSemaphore started, release;
    const int threads = pool.maxThreadCount();
    for (int i = 0; i < threads; ++i) pool.start([&] {
        started.release();
        release.acquire();
    });
    ASSERT_TRUE(started.tryAcquire(threads, 10000));
    const Qt::HANDLE caller = QThread::currentThreadId();
    std::vector<Qt::HANDLE> ranOn(4);
    sideBySide(ranOn.size(), [&](size_t k) { ranOn[k] = QThread::currentThreadId(); });
    release.release(threads);
    for (Qt::HANDLE t : ranOn) EXPECT_EQ(t, caller);
    pool.waitForDone();
}
