// The storage and MaxSAT members of the three CliqueXRD instances; the search members are
// instantiated with their bodies in search.cpp.
#include "clique_xrd/clique_xrd.h"

template class CliqueXRD<Ugraph<BBIntrin>, 320>;
template class CliqueXRD<Ugraph<BBIntrin>, 128>;
template class CliqueXRD<Graph_W<Ugraph<BBIntrin>, double>, 128>;
