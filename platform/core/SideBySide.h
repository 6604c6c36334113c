#pragma once

#include <cstddef>
#include <exception>
#include <future>
#include <vector>

namespace korva::platform {

// Runs work(0) to work(count - 1) side by side: the first on the calling
// thread, each other on a thread of its own (where none can be had, when its
// turn comes). Returns when every one is done; the first failure, in their
// order, is thrown then.
template <class Work>
void sideBySide(size_t count, const Work& work)
{
    std::vector<std::future<void>> others;
    others.reserve(count);
    for (size_t k = 1; k < count; ++k) others.push_back(std::async(std::launch::async | std::launch::deferred, [&work, k] { work(k); }));
    std::exception_ptr failure;
    try {
        if (count > 0) work(size_t(0));
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void>& f : others) {
        try {
            f.get();
        } catch (...) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

} // namespace korva::platform
