// The search steps and bound routines of every variant but the default, from the core of
// search.hpp; the default's bound routine, which 1010 runs, comes from search.cpp.
#include "clique_xrd/impl/search.hpp"
#include "clique_xrd/impl/search_instances.h"

#define VARDOK_XRD_VARIANT_MEMBERS(G, M)                                                          \
    template bool CliqueXRD<G, M>::k_target_unreachable(int, const CliqueXRD<G, M>::nodelist_t&); \
    VARDOK_XRD_OTHER_VARIANTS(, G, M)

// The default's members are instantiated in search.cpp.
VARDOK_XRD_VARIANT(extern, Ugraph<BBIntrin>, 320, variant_1007)
VARDOK_XRD_VARIANT(extern, Ugraph<BBIntrin>, 128, variant_1007)
VARDOK_XRD_VARIANT(extern, vardok_xrd_weighted_graph_t, 128, variant_1007)

VARDOK_XRD_VARIANT_MEMBERS(Ugraph<BBIntrin>, 320)
VARDOK_XRD_VARIANT_MEMBERS(Ugraph<BBIntrin>, 128)
VARDOK_XRD_VARIANT_MEMBERS(vardok_xrd_weighted_graph_t, 128)
