/*
 * Compiles the KCore peeling for the plain, vertex-weighted and edge-weighted graph types.
 */
#include "graph/kcore.h"

#include "graph/impl/kcore.hpp"

template class KCore<Ugraph<BBIntrin>>;
template class KCore<Graph_W<Ugraph<BBIntrin>, double>>;
template class KCore<Graph_EW<Ugraph<BBIntrin>, double>>;
