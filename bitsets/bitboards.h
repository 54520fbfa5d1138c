// Sparse bit sets: only the non-empty 64-bit blocks of a large set are stored, each with its
// block index, in a list sorted by index. Memory grows with the records, not with the capacity,
// and every lookup by index is a binary search over the records.
#ifndef VARDOK_BITSETS_BITBOARDS_H
#define VARDOK_BITSETS_BITBOARDS_H

#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bitboardn.h"
#include "bitsets/tables.h"

/// Sparse set whose word answers come from the lookup tables.
///
/// Invariant: `elements` is sorted by increasing index with at most one record per index. A
/// record may hold a zero block: only clear, init_bit and the range clear_bit remove records.
/// Bit positions are not bounded by MAXBB; negative positions hold no bits.
class BitBoardS : public BBObject {
public:
    /// One stored block: bits 64 * index to 64 * index + 63.
    struct elem {
        int index;      ///< block index, >= 0
        BITBOARD bits;  ///< the block; may be 0
    };
    typedef std::vector<elem>::iterator elem_it;
    typedef std::vector<elem>::const_iterator elem_cit;

    /// Empty; MAXBB = (n - 1) / 64 + 1 when is_popsize (n in bits), else n (n in blocks).
    explicit BitBoardS(int n, bool is_popsize = true);
    BitBoardS(const BitBoardS&) = default;
    BitBoardS& operator=(const BitBoardS&) = default;
    ~BitBoardS() override = default;

    /// clear, then MAXBB as the constructor sets it.
    void init(int n, bool is_popsize = true);
    /// Removes every record; MAXBB = -1.
    void clear();
    void sort();

    // Binary searches by block index. lower: the first record with an index >= index, else the
    // first with an index > index; found when that record's index equals index.
    std::pair<bool, elem_it> find_block(int index, bool lower = true);
    std::pair<bool, elem_cit> find_block(int index, bool lower = true) const;
    /// {found, position} of the first record with an index >= index; {false, -1} when none.
    std::pair<bool, int> find_pos(int index) const;
    /// The block of that index; all ones (-1) when the set has no record for it.
    BITBOARD find_bitboard(int index) const;

    // Single bits (v >= 0; negative positions are ignored). erase_bit keeps the record.
    void set_bit(int v);
    void erase_bit(int v);
    bool is_bit_set(int v) const;

    /// The set becomes exactly low..high, both included. low < 0 or high < low: "Error in set
    /// bit in range" on standard error and the set unchanged.
    void init_bit(int low, int high);
    /// Adds low..high: 0; low < 0 or high < low: the range error line, set unchanged, -1.
    int set_bit(int low, int high);
    /// Erases low..high, where -1 is an open end (both -1 empties the set). The records of the
    /// end blocks are kept with their outer bits, those between are removed. 0; high < low, or
    /// a bound below -1: the range error line, set unchanged, -1.
    int clear_bit(int low, int high);

    /// Union: common records OR-ed, other's missing records added.
    BitBoardS& set_bit(const BitBoardS& other);
    /// Union with the records of other whose index is >= first_block.
    BitBoardS& set_block(int first_block, const BitBoardS& other);
    /// Union with the records of other whose index lies in first_block..last_block.
    BitBoardS& set_block(int first_block, int last_block, const BitBoardS& other);
    /// Removes other's bits from the common records; records that become 0 are kept.
    BitBoardS& erase_bit(const BitBoardS& other);
    /// Records whose index other lacks become 0, common ones are AND-ed; no record is removed.
    BitBoardS& operator&=(const BitBoardS& other);
    /// Common records OR-ed only: records that only other has are ignored (set_bit(other) is
    /// the full union).
    BitBoardS& operator|=(const BitBoardS& other);

    // Virtual operations (BBIntrinS answers them with the processor's instructions). The forms
    // with pos also give the position of the record of the bit; pos is left alone on -1.
    virtual int msbn64(int& pos) const;
    virtual int lsbn64(int& pos) const;
    virtual int msbn64() const;
    virtual int lsbn64() const;
    /// Cursor scan: the first bit after bit (the lowest with bit < 0), resuming at the record
    /// nElem where the last call stopped. A position that does not hold bit's block (another
    /// call came between, or records were removed) is found again by binary search.
    virtual int next_bit(int bit);
    /// Mirror of next_bit(int): the highest bit with bit = -1; nothing lies before bit < -1.
    virtual int previous_bit(int bit);
    virtual int popcn64() const;
    /// Bits at positions >= from.
    virtual int popcn64(int from) const;

    /// The first bit after bit (the lowest with bit < 0), found without a cursor.
    int next_bit(int bit) const;
    /// The first bit before bit (the highest with bit = -1; -1 for bit < -1).
    int previous_bit(int bit) const;

    void to_vector(std::vector<int>& v) const;
    /// "[", the bits each followed by " ", "(count)" when show_count and not empty, "]".
    std::ostream& print(std::ostream& o = std::cout, bool show_count = true) const override;
    /// Also writes the set to standard output, as print(std::cout, true) does.
    std::string to_string() const;

    std::vector<elem> elements;  ///< the records, sorted by index
    int MAXBB = -1;              ///< capacity in blocks; stored only, nothing is bounded by it
    int nElem = -1;              ///< record where next_bit(int) / previous_bit(int) last stopped

protected:
    /// Position of the first record with an index >= index (size when none).
    int lower_pos(int index) const;
    /// Position of the first record with an index > index (size when none).
    int upper_pos(int index) const;
    /// Union with other's records whose index lies in first_block..last_block.
    void merge_from(const BitBoardS& other, int first_block, int last_block);
};

/// res = a OR b by a merge of the two lists; res's old records are dropped and its MAXBB kept.
/// res may be a or b.
BitBoardS& OR(const BitBoardS& a, const BitBoardS& b, BitBoardS& res);

#endif
