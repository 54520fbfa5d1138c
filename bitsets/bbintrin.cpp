/*
 * Positions the scan cursor of the dense bit set before a scan. Non-destructive scans track a
 * block and a bit, and 65 or 64 sends next_bit or previous_bit over the whole first or last block.
 * Destructive scans need only the block, since they clear each bit they return.
 */
#include "bitsets/bbintrin.h"

#include <iostream>

int BBIntrin::init_scan(scan_types t) {
    switch (t) {
        case SCAN_FORWARD:
            scan_block = 0;
            scan_bit = 65;
            return 0;
        case SCAN_REVERSE:
            scan_block = nBB - 1;
            scan_bit = 64;
            return 0;
        case SCAN_FORWARD_DEL: scan_block = 0; return 0;
        case SCAN_REVERSE_DEL: scan_block = nBB - 1; return 0;
    }
    std::cerr << "bad scan type" << std::endl;
    return -1;
}

int BBIntrin::init_scan(int from_bit, scan_types t) {
    if (from_bit < 0) return init_scan(t);
    if (t < SCAN_FORWARD || t > SCAN_REVERSE_DEL) {
        std::cerr << "bad scan type" << std::endl;
        return -1;
    }
    // A start past the capacity leaves nothing ahead and everything behind; the steps read
    // blocks[scan_block], so the cursor must stay inside the array.
    if ((from_bit >> 6) >= nBB) {
        switch (t) {
            case SCAN_FORWARD:
                scan_block = nBB - 1;
                scan_bit = 63;
                break;
            case SCAN_REVERSE:
                scan_block = nBB - 1;
                scan_bit = 64;
                break;
            case SCAN_FORWARD_DEL: scan_block = nBB; break;
            case SCAN_REVERSE_DEL: scan_block = nBB - 1; break;
        }
        return 0;
    }
    // For from_bit 70 this gives block 1 and bit 6, so next_bit resumes at 71. Destructive scans
    // leave scan_bit as it was and take all of block 1.
    scan_block = from_bit >> 6;
    if (t == SCAN_FORWARD || t == SCAN_REVERSE) scan_bit = from_bit & 63;
    return 0;
}
