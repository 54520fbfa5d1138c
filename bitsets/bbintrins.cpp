/*
 * Counts and cursor setup for the sparse bit set, whose records each hold a block index and its
 * bits in a vector. The cursor is a position in that vector, so init_scan refuses an empty one.
 */
#include "bitsets/bbintrins.h"

#include <iostream>

#include "bitsets/bitword.h"

int BBIntrinS::popcn64(int from) const {
    if (from <= 0) return popcn64();
    const auto found = find_block(from >> 6);
    auto it = found.second;
    int count = 0;
    // When block from >> 6 has a record, its bits below from are dropped before the remaining
    // records are counted whole; otherwise counting starts at the returned iterator.
    if (found.first) {
        count = bitword::count(it->bits & ~Tables::mask_right[from & 63]);
        ++it;
    }
    for (; it != elements.end(); ++it) count += bitword::count(it->bits);
    return count;
}

int BBIntrinS::init_scan(scan_types t) {
    if (elements.empty()) return -1;
    const int last = static_cast<int>(elements.size()) - 1;
    switch (t) {
        case SCAN_FORWARD:
            scan_pos = 0;
            scan_bit = 65;
            return 0;
        case SCAN_REVERSE:
            scan_pos = last;
            scan_bit = 64;
            return 0;
        case SCAN_FORWARD_DEL: scan_pos = 0; return 0;
        case SCAN_REVERSE_DEL: scan_pos = last; return 0;
    }
    std::cerr << "bad scan type" << std::endl;
    return -1;
}
