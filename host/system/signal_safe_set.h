// The few values an interrupt handler acts on (staged files, children),
// read by the handler (a signal handler, on Windows the console's handler
// thread) while the program adds and removes them. Lock-free, so that the
// handler never waits for the thread it interrupted. Remove returns only
// once no handler still looks at the value, so that the caller may then
// free it or let the process it names go.
#pragma once

#include <atomic>
#include <thread>

template <typename T>
class SignalSafeSet {
  public:
    static_assert(std::atomic<T>::is_always_lock_free);

    // More at once than gammahost ever has (a staged file, three children);
    // one more than fits is not watched.
    static constexpr int kSize = 16;

    void Add(T value) {
        for (std::atomic<T>& slot : slots_) {
            T empty{};
            if (slot.compare_exchange_strong(empty, value)) return;
        }
    }

    void Remove(T value) {
        for (std::atomic<T>& slot : slots_) {
            T held = value;
            if (slot.compare_exchange_strong(held, T{})) break;
        }
        while (readers_.load() != 0) std::this_thread::yield();
    }

    // From the handler.
    template <typename Visit>
    void ForEach(Visit visit) {
        readers_.fetch_add(1);
        for (std::atomic<T>& slot : slots_) {
            if (const T value = slot.load(); value != T{}) visit(value);
        }
        readers_.fetch_sub(1);
    }

  private:
    std::atomic<T> slots_[kSize] = {};
    std::atomic<int> readers_{0};
};
