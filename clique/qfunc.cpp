#include "clique/qfunc.h"

#include "clique/impl/qfunc.hpp"

namespace qfunc {

template int greedy_clique_LB(const Ugraph<BBIntrin>&, const BBIntrin&, std::vector<int>&, bool);
template int greedy_clique_LB(const Graph_W<Ugraph<BBIntrin>, double>&, const BBIntrin&,
                              std::vector<int>&, bool);
template int greedy_clique_LB(const Graph_EW<Ugraph<BBIntrin>, double>&, const BBIntrin&,
                              std::vector<int>&, bool);
template int greedy_clique_LB_max_deg(const Ugraph<BBIntrin>&, const BBIntrin&, std::vector<int>&,
                                      bool);
template int greedy_clique_LB_max_deg(const Graph_W<Ugraph<BBIntrin>, double>&, const BBIntrin&,
                                      std::vector<int>&, bool);
template int greedy_clique_LB_max_deg(const Graph_EW<Ugraph<BBIntrin>, double>&, const BBIntrin&,
                                      std::vector<int>&, bool);
template bool is_clique(const Ugraph<BBIntrin>&, const std::vector<int>&);
template bool is_clique(const Graph_W<Ugraph<BBIntrin>, double>&, const std::vector<int>&);
template bool is_clique(const Graph_EW<Ugraph<BBIntrin>, double>&, const std::vector<int>&);

}  // namespace qfunc
