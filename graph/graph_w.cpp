/*
 * Instantiates the vertex- and edge-weighted graph templates once, over Ugraph<BBIntrin> with
 * double weights, serving the header's extern declarations.
 */
#include "graph/graph_w.h"

#include "graph/impl/graph_text.hpp"
#include "graph/impl/graph_w.hpp"

template class Base_Graph_W<Ugraph<BBIntrin>, double>;
template class Graph_W<Ugraph<BBIntrin>, double>;
template class Base_Graph_EW<Ugraph<BBIntrin>, double>;
template class Graph_EW<Ugraph<BBIntrin>, double>;
