// Runs of decimal digits in a text, and the text's shape: the text with
// every run written as one "0". The expression caches key their entries by
// shape, so that texts differing only in their numbers share one entry.
#pragma once

#include <cstddef>
#include <string>

template <size_t N>
struct DigitRuns {
    size_t start[N];
    size_t length[N];
    size_t count = 0;
};

// Scans the n characters at d. Every character that is not a digit goes to
// accept(c), which may refuse it, and the scan then fails. With shape, the
// shape is written there. False also when the text holds more than N runs.
template <size_t N, class Accept>
bool scan_digit_runs(const char* d, size_t n, DigitRuns<N>& runs, std::string* shape, Accept accept) {
    runs.count = 0;
    if (shape != nullptr) {
        shape->clear();
        shape->reserve(n);
    }
    size_t from = 0;  // start of the characters not yet copied to the shape
    for (size_t i = 0; i < n;) {
        if (d[i] < '0' || d[i] > '9') {
            if (!accept(d[i])) return false;
            i++;
            continue;
        }
        size_t j = i + 1;
        while (j < n && d[j] >= '0' && d[j] <= '9') j++;
        if (runs.count == N) return false;
        runs.start[runs.count] = i;
        runs.length[runs.count] = j - i;
        runs.count++;
        if (shape != nullptr) {
            shape->append(d + from, i - from);
            *shape += '0';
        }
        from = j;
        i = j;
    }
    if (shape != nullptr) shape->append(d + from, n - from);
    return true;
}
