// The chooser and the RLF drivers of the three graph types. eval_ord_PMS needs the infra-chromatic
// search and is instantiated with it, in the clique_xrd library.
#include "clique/fast_sort.h"

#include "clique/impl/fast_sort.hpp"

template class CliqueFastSort<Ugraph<BBIntrin>>;
template class CliqueFastSort<Graph_W<Ugraph<BBIntrin>, double>>;
template class CliqueFastSort<Graph_EW<Ugraph<BBIntrin>, double>>;
