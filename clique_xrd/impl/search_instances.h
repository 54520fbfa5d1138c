// Explicit instantiations of the search core, shared by the two units that hold them. KEYWORD is
// empty for an instantiation and `extern` for a declaration that the other unit instantiates.
#ifndef VARDOK_CLIQUE_XRD_IMPL_SEARCH_INSTANCES_H
#define VARDOK_CLIQUE_XRD_IMPL_SEARCH_INSTANCES_H

#include "clique_xrd/clique_xrd.h"

// Names the weighted graph type so it can be passed as the single macro argument G: the comma
// inside Graph_W<Ugraph<BBIntrin>, double> would otherwise split it into two macro arguments.
typedef Graph_W<Ugraph<BBIntrin>, double> vardok_xrd_weighted_graph_t;

// For one variant V, emits both search<V> and paint<V> of CliqueXRD<G, M>. With KEYWORD empty
// these are explicit instantiation definitions; with extern they stop the including unit from
// instantiating them itself.
#define VARDOK_XRD_VARIANT(KEYWORD, G, M, V)                                                           \
    KEYWORD template int CliqueXRD<G, M>::search<xrd::V>(int, BBIntrin&, CliqueXRD<G, M>::nodelist_t&, \
                                                         const CliqueXRD<G, M>::callback_t&);          \
    KEYWORD template void CliqueXRD<G, M>::paint<xrd::V>(int);

// Variants 6, 1000, 1001, 1003 to 1006 and 1008 get both search and paint, while variant_1010 gets
// only search, so paint<variant_1010> is not instantiated here.
#define VARDOK_XRD_OTHER_VARIANTS(KEYWORD, G, M)                                                                  \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_6)                                                                  \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_1000)                                                               \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_1001)                                                               \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_1003)                                                               \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_1004)                                                               \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_1005)                                                               \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_1006)                                                               \
    VARDOK_XRD_VARIANT(KEYWORD, G, M, variant_1008)                                                               \
    KEYWORD template int CliqueXRD<G, M>::search<xrd::variant_1010>(int, BBIntrin&, CliqueXRD<G, M>::nodelist_t&, \
                                                                    const CliqueXRD<G, M>::callback_t&);

#endif
