/*
 * Instantiates CliqueFO for the three graph types its header declares extern.
 */
#include "clique/clique_fo.h"

#include "clique/impl/clique_fo.hpp"

template class CliqueFO<Ugraph<BBIntrin>>;
template class CliqueFO<Graph_W<Ugraph<BBIntrin>, double>>;
template class CliqueFO<Graph_EW<Ugraph<BBIntrin>, double>>;
