// Renumbering records: the stack of root renumberings applied to a graph (Decode) and a pair of
// orderings of one graph mapped onto each other (GraphMap).
//
// An ordering is read in one of two ways: as a list (entry k = the vertex placed at position k)
// or as an index map (entry v = the new number of vertex v); Decode::reverse_in_place turns one
// reading into the other.
#ifndef VARDOK_GRAPH_DECODE_H
#define VARDOK_GRAPH_DECODE_H

#include <string>
#include <utility>
#include <vector>

class BBIntrin;

class Decode {
public:
    /// Appends o as the newest renumbering; entry k of o is the old number of new vertex k.
    void add_ordering(const std::vector<int>& o) { orderings.push_back(o); }
    void clear() { orderings.clear(); }

    /// Maps every vertex of the newest numbering back to the caller's numbering, newest ordering
    /// first. Throws std::out_of_range when an entry falls outside an ordering it meets.
    std::vector<int> decode_list(const std::vector<int>& list) const;

    /// As decode_list, written to out; out is left as it was when a vertex is out of range.
    void decode(const std::vector<int>& in, std::vector<int>& out) const;

    /// Replaces v by its inverse permutation. Throws std::out_of_range, leaving v unchanged,
    /// on an entry outside 0..size-1; entries nobody names stay 0 and the last repeat wins.
    static void reverse_in_place(std::vector<int>& v);

    std::vector<std::vector<int>> orderings;  ///< oldest first; each maps new numbers to old
};

class GraphMap {
public:
    /// Maps the numbering given by the index map order_l onto that of order_r. Returns 0, or -1
    /// after "bizarre ordering" when the two do not correspond one to one (different sizes
    /// included). Throws std::out_of_range on an entry outside its ordering's length.
    int build_mapping(std::vector<int>& order_l, std::vector<int>& order_r, std::string name_l, std::string name_r);

    /// The same for two root orderings of g computed on the spot by fresh Alg_t objects
    /// (an ordering class such as GraphFastRootSort_W, whose new_order gives index maps).
    template <class Graph_t, class Alg_t>
    int build_mapping(Graph_t& g, int alg_l, int rev_l, int alg_r, int rev_r, std::string name_l, std::string name_r) {
        std::vector<int> ord_l = Alg_t(g).new_order(alg_l, rev_l != 0, true);
        std::vector<int> ord_r = Alg_t(g).new_order(alg_r, rev_r != 0, true);
        return build_mapping(ord_l, ord_r, std::move(name_l), std::move(name_r));
    }

    /// Sets in `to` the right number of every vertex of `from` (left numbers); moves from's cursor.
    void map_l2r(BBIntrin& from, BBIntrin& to, bool clear_first);

    std::vector<int> l2r;      ///< left number -> right number
    std::vector<int> r2l;      ///< right number -> left number
    std::string name_l;        ///< name of the left ordering, e.g. "MIN_WIDTH_LF"
    std::string name_r;        ///< name of the right ordering, e.g. "MAXW_FL"
    std::vector<int> order_l;  ///< the left ordering as given to build_mapping
    std::vector<int> order_r;  ///< the right ordering as given to build_mapping
};

#endif
