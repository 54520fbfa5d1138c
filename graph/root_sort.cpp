/*
 * Compiles the degree orderings for the three graph types and the weight ordering for
 * vertex-weighted graphs.
 */
#include "graph/root_sort.h"

#include "graph/impl/root_sort.hpp"

template class GraphFastRootSort<Ugraph<BBIntrin>>;
template class GraphFastRootSort<Graph_W<Ugraph<BBIntrin>, double>>;
template class GraphFastRootSort<Graph_EW<Ugraph<BBIntrin>, double>>;
template class GraphFastRootSort_W<Graph_W<Ugraph<BBIntrin>, double>>;
