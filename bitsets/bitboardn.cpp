/*
 * Implements the dense bit set: a heap array of nBB 64-bit blocks, with bit i in block i >> 6 at
 * position i & 63. Constructors and init size the array through blocks_for and allocate, and the
 * replacing operations build the new array before deleting the old one. The scans find the first
 * or last set bit with lsbn64 or msbn64, then step with next_lookup or previous_lookup. The
 * vector, stack, print and string outputs list the bits in order this way.
 */
#include "bitsets/bitboardn.h"

#include <algorithm>
#include <sstream>

namespace {

// Truncating division on purpose: sizes -63..0 still give one block or none, and sizes that
// give a negative count make new[] throw std::bad_array_new_length.
int blocks_for(int n) { return (n - 1) / 64 + 1; }

// Blocks are left uninitialised unless reset, so a caller passing false must write every block
// before reading it.
BITBOARD* allocate(int nbb, bool reset) {
    BITBOARD* p = new BITBOARD[nbb];
    if (reset) std::fill(p, p + nbb, BITBOARD(0));
    return p;
}

}  // namespace

BitBoardN::BitBoardN(int n, bool reset) {
    const int nbb = blocks_for(n);
    blocks = allocate(nbb, reset);
    nBB = nbb;
}

BitBoardN::BitBoardN(const BitBoardN& src) : BBObject(src) {
    // A source without an array leaves this copy at the defaults, blocks = nullptr and nBB = -1.
    if (src.blocks == nullptr || src.nBB < 0) return;
    blocks = new BITBOARD[src.nBB];
    std::copy(src.blocks, src.blocks + src.nBB, blocks);
    nBB = src.nBB;
}

BitBoardN::BitBoardN(const std::vector<int>& v) {
    // An empty list, or one of negative elements only, has no largest bit: one empty block.
    int m = 0;
    for (int e : v) m = std::max(m, e);
    // Example: v = {3, 130} gives m = 130 and 130 / 64 + 1 = 3 blocks, room for bits 0..191.
    const int nbb = m / 64 + 1;
    blocks = allocate(nbb, true);
    nBB = nbb;
    for (int e : v)
        if (e >= 0) set_bit(e);
}

BitBoardN::BitBoardN(const std::vector<int>& v, int n) {
    const int nbb = blocks_for(n);
    blocks = allocate(nbb, true);
    nBB = nbb;
    for (int e : v) {
        if (e >= 0 && e < n)
            set_bit(e);
        else
            std::cout << "BitBoardN::vector element:" << e << " lost during construction" << std::endl;
    }
}

BitBoardN& BitBoardN::operator=(const BitBoardN& src) {
    if (this == &src) return *this;
    // Blocks are reallocated only when the sizes differ; equal sizes copy into the existing array.
    // The new array is made before the old one is deleted, so a throw from new leaves this set
    // intact.
    if (nBB != src.nBB) {
        BITBOARD* fresh = src.blocks == nullptr || src.nBB < 0 ? nullptr : new BITBOARD[src.nBB];
        delete[] blocks;
        blocks = fresh;
        nBB = fresh == nullptr ? -1 : src.nBB;
    }
    if (blocks != nullptr) std::copy(src.blocks, src.blocks + nBB, blocks);
    return *this;
}

void BitBoardN::init(int n, bool reset) {
    const int nbb = blocks_for(n);
    // Allocated before the old array is freed, so a failed allocation keeps the current set.
    BITBOARD* fresh = allocate(nbb, reset);
    delete[] blocks;
    blocks = fresh;
    nBB = nbb;
}

void BitBoardN::init(int n, const std::vector<int>& v) {
    init(n, true);
    for (int e : v) {
        if (e < 0 || e >= n) {
            erase_all();
            std::cout << "Error en valor.BitBoardN.New(...)" << std::endl;
            return;
        }
        set_bit(e);
    }
}

void BitBoardN::set_bit(int low, int high) {
    if (low < 0 || high < low) {
        std::cerr << "Error in set bit in range" << std::endl;
        return;
    }
    // Computed in long long so that 64 * nBB cannot overflow int. With nBB = -1 it is -64, so high
    // is clamped to -65 and the call returns at the next check.
    const long long capacity = 64LL * nBB;
    if (high >= capacity) high = static_cast<int>(capacity - 1);
    if (low > high) return;
    // ~mask_right keeps the bits >= low in a block and ~mask_left the bits <= high. Example: low 5
    // and high 70 on two blocks set bits 5..63 of block 0 and bits 0..6 of block 1.
    const int lb = low >> 6, hb = high >> 6;
    if (lb == hb) {
        blocks[lb] |= ~Tables::mask_right[low & 63] & ~Tables::mask_left[high & 63];
        return;
    }
    for (int i = lb + 1; i < hb; ++i) blocks[i] = ~BITBOARD(0);
    blocks[hb] |= ~Tables::mask_left[high & 63];
    blocks[lb] |= ~Tables::mask_right[low & 63];
}

int BitBoardN::msbn64() const {
    for (int i = nBB - 1; i >= 0; --i)
        if (blocks[i]) return (i << 6) + BitBoard::msb64_lup(blocks[i]);
    return -1;
}

int BitBoardN::lsbn64() const {
    for (int i = 0; i < nBB; ++i)
        if (blocks[i]) return (i << 6) + lsb_lookup(blocks[i]);
    return -1;
}

namespace {

int popc_lookup(BITBOARD w) {
    // Adds the Tables::pc entries of the word's four 16-bit quarters.
    return Tables::pc[w & 0xFFFF] + Tables::pc[(w >> 16) & 0xFFFF] + Tables::pc[(w >> 32) & 0xFFFF] +
           Tables::pc[w >> 48];
}

}  // namespace

int BitBoardN::popcn64() const {
    int count = 0;
    for (int i = 0; i < nBB; ++i) count += popc_lookup(blocks[i]);
    return count;
}

int BitBoardN::popcn64(int from) const {
    if (from <= 0) return popcn64();
    const int first = from >> 6;
    if (first >= nBB) return 0;
    // Example: from = 70 reads block 1 with its bits below position 6 masked off, then all later
    // blocks whole.
    int count = popc_lookup(blocks[first] & ~Tables::mask_right[from & 63]);
    for (int i = first + 1; i < nBB; ++i) count += popc_lookup(blocks[i]);
    return count;
}

bool BitBoardN::is_empty() const {
    for (int i = 0; i < nBB; ++i)
        if (blocks[i]) return false;
    return true;
}

bool BitBoardN::is_empty(int first_block, int last_block) const {
    const int end = std::min(last_block + 1, nBB);
    for (int i = std::max(first_block, 0); i < end; ++i)
        if (blocks[i]) return false;
    return true;
}

int BitBoardN::previous_lookup(int b) const {
    int i = b >> 6;
    // First the bits strictly below b in its own block are checked, then whole lower blocks from
    // the top down.
    const BITBOARD w = blocks[i] & Tables::mask_right[b & 63];
    if (w) return (i << 6) + BitBoard::msb64_lup(w);
    for (--i; i >= 0; --i)
        if (blocks[i]) return (i << 6) + BitBoard::msb64_lup(blocks[i]);
    return -1;
}

void BitBoardN::to_old_vector(int* out, int& n) {
    n = 0;
    // out must have room for popcn64() entries; n ends at their count.
    for (int b = lsbn64(); b != -1; b = next_lookup(b)) out[n++] = b;
}

void BitBoardN::to_old_vector_reverse(int* out, int& n) {
    n = 0;
    for (int b = msbn64(); b != -1; b = previous_lookup(b)) out[n++] = b;
}

void BitBoardN::to_vector(std::vector<int>& v) const {
    v.clear();
    for (int b = lsbn64(); b != -1; b = next_lookup(b)) v.push_back(b);
}

std::ostream& BitBoardN::print(std::ostream& o, bool show_count) const {
    o << "[";
    for (int b = lsbn64(); b != -1; b = next_lookup(b)) o << b << " ";
    if (show_count) {
        const int count = popcn64();
        if (count > 0) o << "(" << count << ")";
    }
    o << "]";
    return o;
}

std::string BitBoardN::to_string() {
    print(std::cout, true);
    std::ostringstream s;
    s << "[";
    for (int b = lsbn64(); b != -1; b = next_lookup(b)) s << b << " ";
    // Unlike print, the count is written even for an empty set, which gives "[(0)]".
    s << "(" << popcn64() << ")]";
    return s.str();
}
