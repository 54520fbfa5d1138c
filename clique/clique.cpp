/*
 * Instantiates Clique for the three graph types its header declares extern.
 */
#include "clique/clique.h"

#include "clique/impl/clique.hpp"

template class Clique<Ugraph<BBIntrin>>;
template class Clique<Graph_W<Ugraph<BBIntrin>, double>>;
template class Clique<Graph_EW<Ugraph<BBIntrin>, double>>;
