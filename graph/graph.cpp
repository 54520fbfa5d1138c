/*
 * Builds the BBIntrin graph templates here once, serving the header's extern declarations.
 */
#include "graph/graph.h"

#include "graph/impl/graph.hpp"
#include "graph/impl/graph_text.hpp"

template class Graph<BBIntrin>;
template class Ugraph<BBIntrin>;
