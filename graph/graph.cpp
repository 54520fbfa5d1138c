#include "graph/graph.h"

#include "graph/impl/graph.hpp"

template class Graph<BBIntrin>;
template class Ugraph<BBIntrin>;
