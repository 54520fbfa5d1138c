/*
 * Instantiates the three weighted search classes for the single graph type their header declares
 * extern.
 */
#include "clique/clique_weighted.h"

#include "clique/impl/clique_weighted.hpp"

template class CliqueWeightedBase<Graph_W<Ugraph<BBIntrin>, double>>;
template class CliqueWeighted<Graph_W<Ugraph<BBIntrin>, double>>;
template class CliqueWeighted_MO<Graph_W<Ugraph<BBIntrin>, double>>;
