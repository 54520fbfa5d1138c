// The set-up, dispatch and default search (algorithm 1007) of the CliqueXRD instances. The other
// variants come from the same core in search_variants.cpp: kept out of this unit, they leave the
// compiler's inlining of the default search as it would be without them.
#include "clique_xrd/impl/search.hpp"
#include "clique_xrd/impl/search_instances.h"

#define VARDOK_XRD_SEARCH_MEMBERS(G, M)                                                                                \
    VARDOK_XRD_OTHER_VARIANTS(extern, G, M)                                                                            \
    template int CliqueXRD<G, M>::set_up();                                                                            \
    template int CliqueXRD<G, M>::run_non_unrolled(CliqueXRD<G, M>::callback_t);                                       \
    template int CliqueXRD<G, M>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND( \
        int, BBIntrin&, CliqueXRD<G, M>::nodelist_t&, CliqueXRD<G, M>::callback_t);                                    \
    template void                                                                                                      \
    CliqueXRD<G, M>::paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(int);   \
    VARDOK_XRD_VARIANT(, G, M, variant_1007)

VARDOK_XRD_SEARCH_MEMBERS(Ugraph<BBIntrin>, 320)
VARDOK_XRD_SEARCH_MEMBERS(Ugraph<BBIntrin>, 128)
VARDOK_XRD_SEARCH_MEMBERS(vardok_xrd_weighted_graph_t, 128)
