// The set-up, dispatch and default search members of the CliqueXRD instances.
#include "clique_xrd/impl/search.hpp"

#define VARDOK_XRD_SEARCH_MEMBERS(G, M)                                                              \
    template int CliqueXRD<G, M>::set_up();                                                          \
    template int CliqueXRD<G, M>::run_non_unrolled(CliqueXRD<G, M>::callback_t);                     \
    template int CliqueXRD<G, M>::                                                                   \
        TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(          \
            int, BBIntrin&, CliqueXRD<G, M>::nodelist_t&, CliqueXRD<G, M>::callback_t);              \
    template void CliqueXRD<G, M>::                                                                  \
        paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(int);

typedef Graph_W<Ugraph<BBIntrin>, double> WeightedGraph;
VARDOK_XRD_SEARCH_MEMBERS(Ugraph<BBIntrin>, 320)
VARDOK_XRD_SEARCH_MEMBERS(Ugraph<BBIntrin>, 128)
VARDOK_XRD_SEARCH_MEMBERS(WeightedGraph, 128)
