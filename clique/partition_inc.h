// Partition of a graph's vertices into cliques, one clique at a time, each as large as an
// embedded clique search makes it among the vertices not yet taken.
#ifndef VARDOK_CLIQUE_PARTITION_INC_H
#define VARDOK_CLIQUE_PARTITION_INC_H

#include <type_traits>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/clique.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

class ICliquePartition {
public:
    /// 0, or -1 when the search cannot be allocated.
    virtual int init() = 0;
    /// Takes the next clique out; its size, 0 once every vertex is placed.
    virtual int next_clique_size() = 0;
    /// Takes the next clique out and leaves it in clq_out in the caller's numbering; its size.
    virtual int next_clique(std::vector<int>& clq_out, double time_limit) = 0;

protected:
    // No virtual destructor: the partition is never owned through this interface.
    ~ICliquePartition() = default;
};

/// Each step tries, cheapest first: the greedy clique in vertex order among the remaining
/// vertices; whether it already meets the best upper bound known (the bound of the last step,
/// the number of vertices left, the largest core number plus one); and only then the exact
/// search of clq_alg_t, started from the greedy clique's size. The embedded search's result
/// record carries the state between steps: best holds the bound, lb the last greedy size and
/// solutions[0] the clique of the step.
///
/// clq_alg_t is a search derived from Clique<Graph_t>. With Clique<Graph_t> itself the search
/// body is empty, so every clique is the greedy one.
template <class clq_alg_t>
class CliquePartitionInc : public ICliquePartition {
public:
    using Graph_t = std::remove_pointer_t<decltype(clq_alg_t::g)>;
    using _bbt = typename Graph_t::_bbt;

    /// graph is not owned and must outlive the partition; init must run before the first step.
    explicit CliquePartitionInc(Graph_t& graph);

    int init() override;
    int next_clique_size() override;
    /// Writes the clique to standard output, without a line end, when the exact search ran.
    int next_clique(std::vector<int>& clq_out, double time_limit) override;

    Graph_t* g;      ///< the graph partitioned, not owned
    clq_alg_t clq;   ///< the embedded search over g
    _bbt remaining;  ///< vertices in no clique yet
    _bbt taken;      ///< vertices already placed
    // 0 before init and after a failed one, so that a step then takes nothing out.
    int n_remaining = 0;  ///< members of remaining

private:
    /// Steps shared by both forms: the stored solutions emptied, the greedy clique among the
    /// remaining vertices stored as the only one and its size in res.lb. Returns that size;
    /// bound gets res.best as it stood.
    int greedy_step(std::vector<int>& greedy, int& bound);
    /// The largest core number of the subgraph remaining induces, plus one; 0 when it is empty.
    int kcore_bound();
    /// The exact search rooted at the remaining vertices, from an incumbent of size d; returns
    /// its clique, the greedy one when it stored nothing.
    std::vector<int> exact_search(int d, const std::vector<int>& greedy);
    void take_out(const std::vector<int>& clique);
    void decode_into(const std::vector<int>& clique, std::vector<int>& out) const;
};

extern template class CliquePartitionInc<Clique<Ugraph<BBIntrin>>>;
extern template class CliquePartitionInc<Clique<Graph_W<Ugraph<BBIntrin>, double>>>;

#endif
