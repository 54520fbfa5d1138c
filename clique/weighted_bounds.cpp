/*
 * Compiles the class routines, both colouring bounds and the super-weight test once, for
 * double-weighted graphs over BBIntrin bitsets.
 */
#include "clique/weighted_bounds.h"

#include "clique/impl/weighted_bounds.hpp"

// The header's matching extern declarations keep other files from compiling these again.
template class WeightedClasses<UBWCOpt<Graph_W<Ugraph<BBIntrin>, double>>>;
template class WeightedClasses<UBWCOptMin<Graph_W<Ugraph<BBIntrin>, double>>>;
template class UBWCOpt<Graph_W<Ugraph<BBIntrin>, double>>;
template class UBWCOptMin<Graph_W<Ugraph<BBIntrin>, double>>;
template class SUPERW<Graph_W<Ugraph<BBIntrin>, double>>;
