// Lowest bit, highest bit and bit count of one 64-bit block on the processor's own instructions:
// the one place every layer asks for them. The table forms of tables.h give the same answers
// without the instructions, and answer -1 for an empty word, which these do not check.
#ifndef VARDOK_BITSETS_BITWORD_H
#define VARDOK_BITSETS_BITWORD_H

#include "bitsets/tables.h"

namespace bitword {

/// Position 0..63 of the lowest set bit; w must not be 0.
inline int lowest(BITBOARD w) { return __builtin_ctzll(w); }
/// Position 0..63 of the highest set bit; w must not be 0.
inline int highest(BITBOARD w) { return 63 - __builtin_clzll(w); }
/// Number of set bits, 0..64.
inline int count(BITBOARD w) { return __builtin_popcountll(w); }

}  // namespace bitword

#endif
