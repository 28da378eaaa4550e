// One page of memory followed by a page that may not be touched: a buffer placed at its tail
// ends exactly where the guard begins, so reading or writing one byte past the buffer faults at
// once, with or without a sanitizer. Where the system has no mmap (Windows) it is plain memory,
// and only a sanitizer would notice such a byte.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#define TX390_GUARD_PAGES 1
#endif

namespace tx390::test {

class GuardedPage {
  public:
    GuardedPage() {
#ifdef TX390_GUARD_PAGES
        size_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* p =
            mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) std::abort();
        base_ = static_cast<char*>(p);
        if (mprotect(base_ + size_, size_, PROT_NONE) != 0) std::abort();
#else
        size_ = 4096;
        base_ = static_cast<char*>(std::malloc(size_));
        if (base_ == nullptr) std::abort();
#endif
    }
    ~GuardedPage() {
#ifdef TX390_GUARD_PAGES
        munmap(base_, 2 * size_);
#else
        std::free(base_);
#endif
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    // The last n bytes before the guard (n at most one page).
    char* tail(std::size_t n) const {
        if (n > size_) std::abort();
        return base_ + size_ - n;
    }
    // The n bytes of data copied to the tail: their last byte is the last one before the guard.
    char* place(const void* data, std::size_t n) const {
        char* t = tail(n);
        if (n != 0) std::memcpy(t, data, n);
        return t;
    }
    std::size_t size() const {
        return size_;
    }

  private:
    std::size_t size_ = 0;
    char* base_ = nullptr;
};

}  // namespace tx390::test
