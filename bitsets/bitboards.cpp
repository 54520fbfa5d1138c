/*
 * Implements the sparse bit set. elements is a vector of records, each a block index with its 64
 * bits, kept in increasing index order so that lower_pos and upper_pos can binary-search it. Only
 * written blocks have records, and a record can stay with all bits zero after an erase or an AND,
 * so every scan skips empty records. Range and merge operations build a new vector and swap it in,
 * while single-bit writes insert or update one record in place. MAXBB holds the capacity in
 * blocks, but no operation in this file checks bits against it.
 */
#include "bitsets/bitboards.h"

#include <algorithm>
#include <climits>
#include <sstream>

namespace {

constexpr BITBOARD ALL_ONES = ~BITBOARD(0);

// Comparator for std::lower_bound that compares a record's index with a bare block index.
bool by_index(const BitBoardS::elem& e, int index) { return e.index < index; }

void range_error() { std::cerr << "Error in set bit in range" << std::endl; }

typedef std::vector<BitBoardS::elem>::const_iterator elem_cit;

// The union of two sorted record ranges, records of one index OR-ed; built aside so that the
// callers can swap it in (a failed allocation leaves them unchanged) and may merge a set with itself.
std::vector<BitBoardS::elem> merge(elem_cit p, elem_cit p_end, elem_cit q, elem_cit q_end) {
    std::vector<BitBoardS::elem> out;
    out.reserve(static_cast<std::size_t>((p_end - p) + (q_end - q)));
    while (p != p_end || q != q_end) {
        if (q == q_end || (p != p_end && p->index < q->index)) {
            out.push_back(*p++);
        } else if (p == p_end || q->index < p->index) {
            out.push_back(*q++);
        } else {
            out.push_back(BitBoardS::elem{p->index, p->bits | q->bits});
            ++p;
            ++q;
        }
    }
    return out;
}

// op(a's bits, b's bits) on every block index that both sorted record lists hold, in one walk;
// b may be a.
template <class Op>
void on_shared_blocks(std::vector<BitBoardS::elem>& a, const std::vector<BitBoardS::elem>& b, Op op) {
    const std::size_t n = a.size(), m = b.size();
    for (std::size_t p = 0, q = 0; p < n && q < m;) {
        const int i = a[p].index, j = b[q].index;
        if (i < j) {
            ++p;
        } else if (j < i) {
            ++q;
        } else {
            op(a[p++].bits, b[q++].bits);
        }
    }
}

}  // namespace

// With is_popsize, n counts bits and is turned into blocks: n = 130 gives (130 - 1) / 64 + 1 = 3.
// Otherwise n is the block count itself.
BitBoardS::BitBoardS(int n, bool is_popsize) : MAXBB(is_popsize ? (n - 1) / 64 + 1 : n) { elements.reserve(2); }

void BitBoardS::init(int n, bool is_popsize) {
    clear();
    MAXBB = is_popsize ? (n - 1) / 64 + 1 : n;
    elements.reserve(2);
}

void BitBoardS::clear() {
    elements.clear();
    MAXBB = -1;
}

// Needed only when records were appended out of index order; every binary search below assumes the
// sorted order.
void BitBoardS::sort() {
    std::sort(elements.begin(), elements.end(), [](const elem& a, const elem& b) { return a.index < b.index; });
}

// Position of the first record whose index is >= index, or size() when there is none.
int BitBoardS::lower_pos(int index) const {
    return static_cast<int>(std::lower_bound(elements.begin(), elements.end(), index, by_index) - elements.begin());
}

int BitBoardS::upper_pos(int index) const {
    // Position of the first record with a larger index. INT_MAX is answered directly because index
    // + 1 would overflow.
    return index == INT_MAX ? static_cast<int>(elements.size()) : lower_pos(index + 1);
}

std::pair<bool, BitBoardS::elem_it> BitBoardS::find_block(int index, bool lower) {
    const auto it = elements.begin() + (lower ? lower_pos(index) : upper_pos(index));
    return {it != elements.end() && it->index == index, it};
}

std::pair<bool, BitBoardS::elem_cit> BitBoardS::find_block(int index, bool lower) const {
    const auto it = elements.cbegin() + (lower ? lower_pos(index) : upper_pos(index));
    return {it != elements.cend() && it->index == index, it};
}

std::pair<bool, int> BitBoardS::find_pos(int index) const {
    const int p = lower_pos(index);
    // Past the end the position is -1; otherwise it is the lower bound, even when the flag is
    // false.
    if (p == static_cast<int>(elements.size())) return {false, -1};
    return {elements[p].index == index, p};
}

BITBOARD BitBoardS::find_bitboard(int index) const {
    const auto found = find_block(index);
    // A block without a record gives all ones, not zero.
    return found.first ? found.second->bits : ALL_ONES;
}

void BitBoardS::set_bit(int v) {
    if (v < 0) return;
    // A missing block gets a new record inserted at its sorted place, so the order holds; negative
    // bits are ignored.
    const auto found = find_block(v >> 6);
    if (found.first)
        found.second->bits |= Tables::mask[v & 63];
    else
        elements.insert(found.second, elem{v >> 6, Tables::mask[v & 63]});
}

void BitBoardS::erase_bit(int v) {
    if (v < 0) return;
    const auto found = find_block(v >> 6);
    // The record stays even when its last bit is cleared.
    if (found.first) found.second->bits &= ~Tables::mask[v & 63];
}

bool BitBoardS::is_bit_set(int v) const {
    if (v < 0) return false;
    const auto found = find_block(v >> 6);
    return found.first && (found.second->bits & Tables::mask[v & 63]) != 0;
}

void BitBoardS::init_bit(int low, int high) {
    if (low < 0 || high < low) {
        range_error();
        return;
    }
    const int lb = low >> 6, hb = high >> 6;
    std::vector<elem> fresh;
    fresh.reserve(static_cast<std::size_t>(hb - lb) + 1);
    // Replaces the whole content with one record per block lb..hb. Example: low 5 and high 70 give
    // records {0, bits 5..63} and {1, bits 0..6}, and every other record is dropped.
    for (int i = lb; i <= hb; ++i) {
        BITBOARD w = ALL_ONES;
        if (i == lb) w &= ~Tables::mask_right[low & 63];
        if (i == hb) w &= ~Tables::mask_left[high & 63];
        fresh.push_back(elem{i, w});
    }
    elements.swap(fresh);
}

// The records of the range are rebuilt aside and swapped in, so a failed allocation leaves the
// set as it was.
int BitBoardS::set_bit(int low, int high) {
    if (low < 0 || high < low) {
        range_error();
        return -1;
    }
    const int lb = low >> 6, hb = high >> 6;
    const int first = lower_pos(lb);
    const int n = static_cast<int>(elements.size());
    std::vector<elem> out;
    out.reserve(static_cast<std::size_t>(n) + static_cast<std::size_t>(hb - lb) + 1);
    // Records before the range are copied unchanged. Each block of the range is filled and OR-ed
    // with any record already there, then the remaining records follow, so the order holds.
    out.insert(out.end(), elements.begin(), elements.begin() + first);
    int p = first;
    for (int i = lb; i <= hb; ++i) {
        BITBOARD w = ALL_ONES;
        if (i == lb) w &= ~Tables::mask_right[low & 63];
        if (i == hb) w &= ~Tables::mask_left[high & 63];
        if (p < n && elements[p].index == i) w |= elements[p++].bits;
        out.push_back(elem{i, w});
    }
    out.insert(out.end(), elements.begin() + p, elements.end());
    elements.swap(out);
    return 0;
}

int BitBoardS::clear_bit(int low, int high) {
    // -1 stands for an open end: low -1 clears from the start, high -1 clears to the end, and both
    // -1 clear everything.
    if (low < -1 || high < -1 || (low != -1 && high != -1 && high < low)) {
        range_error();
        return -1;
    }
    if (low == -1 && high == -1) {
        elements.clear();
        return 0;
    }
    // Records from position `from` up to, not including, `to` are removed.
    int from = 0, to = static_cast<int>(elements.size());
    if (low != -1) {
        from = lower_pos(low >> 6);
        if (from < to && elements[from].index == low >> 6) {
            // The block of low keeps its bits below low, and also its bits above high when high is
            // in the same block. The record is kept and skipped.
            BITBOARD keep = Tables::mask_right[low & 63];
            if (high != -1 && high >> 6 == low >> 6) keep |= Tables::mask_left[high & 63];
            elements[from++].bits &= keep;
        }
    }
    if (high != -1) {
        // Example: low 5 and high 200 over records 0, 1 and 2. Record 0 keeps bits 0..4 and
        // upper_pos(3) is 3; record 2 is not block 3, so records 1 and 2 are erased. With low and
        // high in one block, to equals from and nothing is erased.
        to = std::max(from, upper_pos(high >> 6));
        if (to > from && elements[to - 1].index == high >> 6) elements[--to].bits &= Tables::mask_left[high & 63];
    }
    elements.erase(elements.begin() + from, elements.begin() + to);
    return 0;
}

void BitBoardS::merge_from(const BitBoardS& other, int first_block, int last_block) {
    const auto& src = other.elements;
    const auto from = src.begin() + other.lower_pos(first_block);
    const auto to = src.begin() + other.upper_pos(last_block);
    // An empty range of other leaves the set untouched, without building a new vector.
    if (from >= to) return;
    std::vector<elem> out = merge(elements.cbegin(), elements.cend(), from, to);
    elements.swap(out);
}

BitBoardS& BitBoardS::set_bit(const BitBoardS& other) {
    // INT_MIN and INT_MAX take in every record; upper_pos handles INT_MAX without overflow.
    merge_from(other, INT_MIN, INT_MAX);
    return *this;
}

BitBoardS& BitBoardS::set_block(int first_block, const BitBoardS& other) {
    merge_from(other, first_block, INT_MAX);
    return *this;
}

BitBoardS& BitBoardS::set_block(int first_block, int last_block, const BitBoardS& other) {
    // A reversed block range does nothing.
    if (last_block >= first_block) merge_from(other, first_block, last_block);
    return *this;
}

// The in-place operations walk both sorted lists once; other may be this set.

BitBoardS& BitBoardS::erase_bit(const BitBoardS& other) {
    // Only blocks that both sets hold change, and records of this set stay even when they become
    // empty.
    on_shared_blocks(elements, other.elements, [](BITBOARD& x, BITBOARD y) { x &= ~y; });
    return *this;
}

BitBoardS& BitBoardS::operator&=(const BitBoardS& other) {
    const std::size_t n = elements.size(), m = other.elements.size();
    std::size_t q = 0;
    // Records of this set with no match in other are zeroed but not removed, and records only in
    // other are not added. Example: blocks {0, 2} &= blocks {2, 5} leaves record 0 empty and ANDs
    // record 2.
    for (std::size_t p = 0; p < n; ++p) {
        const int a = elements[p].index;
        while (q < m && other.elements[q].index < a) ++q;
        if (q < m && other.elements[q].index == a)
            elements[p].bits &= other.elements[q].bits;
        else
            elements[p].bits = 0;
    }
    return *this;
}

BitBoardS& BitBoardS::operator|=(const BitBoardS& other) {
    // Only block indices present in both sets are OR-ed; other's records at indices this set lacks
    // are not copied in. The merging set_bit(other) adds them.
    on_shared_blocks(elements, other.elements, [](BITBOARD& x, BITBOARD y) { x |= y; });
    return *this;
}

int BitBoardS::msbn64(int& pos) const {
    // pos is written only when a bit is found.
    for (int p = static_cast<int>(elements.size()) - 1; p >= 0; --p) {
        if (elements[p].bits) {
            pos = p;
            return (elements[p].index << 6) + BitBoard::msb64_lup(elements[p].bits);
        }
    }
    return -1;
}

int BitBoardS::lsbn64(int& pos) const {
    for (int p = 0, n = static_cast<int>(elements.size()); p < n; ++p) {
        if (elements[p].bits) {
            pos = p;
            return (elements[p].index << 6) + BitBoard::lsb64_lup(elements[p].bits);
        }
    }
    return -1;
}

int BitBoardS::msbn64() const {
    int pos;
    return BitBoardS::msbn64(pos);
}

int BitBoardS::lsbn64() const {
    int pos;
    return BitBoardS::lsbn64(pos);
}

int BitBoardS::popcn64() const {
    int count = 0;
    for (const elem& e : elements) count += BitBoard::popc64_lup_1(e.bits);
    return count;
}

int BitBoardS::popcn64(int from) const {
    if (from <= 0) return popcn64();
    int p = lower_pos(from >> 6);
    const int n = static_cast<int>(elements.size());
    int count = 0;
    // The block of from loses its bits below from. When from's block has no record, lower_pos
    // already points to the next record, and everything from there is counted.
    if (p < n && elements[p].index == from >> 6)
        count += BitBoard::popc64_lup_1(elements[p++].bits & ~Tables::mask_right[from & 63]);
    for (; p < n; ++p) count += BitBoard::popc64_lup_1(elements[p].bits);
    return count;
}

// The cursor is checked before it is trusted: it belongs to this set only, but it goes stale
// when another bit is asked for or records are removed, and then it is found again by binary
// search. Calls that follow each other on one set never search.
int BitBoardS::next_bit(int bit) {
    // A negative bit starts the scan at the lowest bit and sets the cursor to its record.
    if (bit < 0) return lsbn64(nElem);
    const int block = bit >> 6;
    const int n = static_cast<int>(elements.size());
    int p = nElem;
    BITBOARD m = Tables::mask_left[bit & 63];
    if (p < 0 || p >= n || elements[p].index != block) {
        p = lower_pos(block);
        // When the record found belongs to a later block, all its bits come after bit, so the mask
        // is dropped. Example: bit 10 with records at blocks 2 and 5 starts at block 2 with all 64
        // bits.
        if (p < n && elements[p].index != block) m = ALL_ONES;
    }
    for (; p < n; ++p, m = ALL_ONES) {
        const BITBOARD w = elements[p].bits & m;
        if (w) {
            nElem = p;
            return (elements[p].index << 6) + BitBoard::lsb64_lup(w);
        }
    }
    return -1;
}

int BitBoardS::previous_bit(int bit) {
    // Only -1 starts a reverse scan from the highest bit; other negative values end it.
    if (bit == -1) return msbn64(nElem);
    if (bit < 0) return -1;
    const int block = bit >> 6;
    const int n = static_cast<int>(elements.size());
    int p = nElem;
    BITBOARD m = Tables::mask_right[bit & 63];
    if (p < 0 || p >= n || elements[p].index != block) {
        // upper_pos - 1 is the last record with index <= block, or -1 when there is none.
        p = upper_pos(block) - 1;
        if (p >= 0 && elements[p].index != block) m = ALL_ONES;
    }
    for (; p >= 0; --p, m = ALL_ONES) {
        const BITBOARD w = elements[p].bits & m;
        if (w) {
            nElem = p;
            return (elements[p].index << 6) + BitBoard::msb64_lup(w);
        }
    }
    return -1;
}

int BitBoardS::next_bit(int bit) const {
    if (bit < 0) return lsbn64();
    const int block = bit >> 6;
    const int n = static_cast<int>(elements.size());
    // The const forms keep no cursor and always binary-search.
    int p = lower_pos(block);
    BITBOARD m = p < n && elements[p].index == block ? Tables::mask_left[bit & 63] : ALL_ONES;
    for (; p < n; ++p, m = ALL_ONES) {
        const BITBOARD w = elements[p].bits & m;
        if (w) return (elements[p].index << 6) + BitBoard::lsb64_lup(w);
    }
    return -1;
}

int BitBoardS::previous_bit(int bit) const {
    if (bit == -1) return msbn64();
    if (bit < 0) return -1;
    const int block = bit >> 6;
    int p = upper_pos(block) - 1;
    BITBOARD m = p >= 0 && elements[p].index == block ? Tables::mask_right[bit & 63] : ALL_ONES;
    for (; p >= 0; --p, m = ALL_ONES) {
        const BITBOARD w = elements[p].bits & m;
        if (w) return (elements[p].index << 6) + BitBoard::msb64_lup(w);
    }
    return -1;
}

void BitBoardS::to_vector(std::vector<int>& v) const {
    // w &= w - 1 clears the lowest bit just taken, so each record yields its bits in increasing
    // order.
    v.clear();
    for (const elem& e : elements)
        for (BITBOARD w = e.bits; w; w &= w - 1) v.push_back((e.index << 6) + BitBoard::lsb64_lup(w));
}

std::ostream& BitBoardS::print(std::ostream& o, bool show_count) const {
    std::vector<int> v;
    to_vector(v);
    o << "[";
    for (int b : v) o << b << " ";
    // The count is shown only for a non-empty set.
    if (show_count && !v.empty()) o << "(" << popcn64() << ")";
    o << "]";
    return o;
}

std::string BitBoardS::to_string() const {
    print(std::cout, true);
    std::vector<int> v;
    to_vector(v);
    std::ostringstream s;
    s << "[";
    for (int b : v) s << b << " ";
    // Unlike print, the count is written even for an empty set, which gives "[(0)]".
    s << "(" << popcn64() << ")]";
    return s.str();
}

BitBoardS& OR(const BitBoardS& a, const BitBoardS& b, BitBoardS& res) {
    // The union of all records of a and b replaces res's records. Because the result is built
    // aside, res may be a or b.
    std::vector<BitBoardS::elem> out = merge(a.elements.cbegin(), a.elements.cend(), b.elements.cbegin(),
                                             b.elements.cend());
    res.elements.swap(out);
    return res;
}
