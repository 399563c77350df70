// my_default_sort set for the length of a scope.
#pragma once

#include <cstdint>

#include "runtime/lists/Useful_Classes.h"

namespace cv {

// my_default_sort for the length of a scope (case significant or ignored),
// put back however the scope ends.
class TDefaultSortScope {
public:
    explicit TDefaultSortScope(bool case_sensitive) : saved_(my_default_sort) {
        my_default_sort = case_sensitive ? 0u : 1u;
    }
    ~TDefaultSortScope() { my_default_sort = saved_; }
    TDefaultSortScope(const TDefaultSortScope&) = delete;
    TDefaultSortScope& operator=(const TDefaultSortScope&) = delete;

private:
    uint32_t saved_;
};

}  // namespace cv
