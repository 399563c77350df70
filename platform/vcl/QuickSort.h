// The quick sort of the platform's lists: Hoare partition on a copy of the
// middle item, not stable. compare(a, b) answers negative, 0 or positive and
// need not be a strict order: the scans stop at items already moved, so they
// never leave [l, r]. Recursion goes into the smaller part.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace cv {

template <class T, class Compare>
void QuickSortItems(T* items, int32_t l, int32_t r, Compare& compare) {
    while (l < r) {
        int32_t i = l, j = r;
        const T pivot = items[l + (r - l) / 2];
        do {
            while (compare(items[i], pivot) < 0) ++i;
            while (compare(items[j], pivot) > 0) --j;
            if (i <= j) {
                if (i != j) std::swap(items[i], items[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - l < r - i) {
            if (l < j) QuickSortItems(items, l, j, compare);
            l = i;
        } else {
            if (i < r) QuickSortItems(items, i, r, compare);
            r = j;
        }
    }
}

template <class T, class Compare>
void QuickSortVector(std::vector<T>& items, Compare compare) {
    if (items.size() > 1)
        QuickSortItems(items.data(), 0, static_cast<int32_t>(items.size()) - 1, compare);
}

}  // namespace cv
