/*
 * Compiles the partition templates for the unweighted and double-weighted clique searches.
 */
#include "clique/partition_inc.h"

#include "clique/impl/partition_inc.hpp"

template class CliquePartitionInc<Clique<Ugraph<BBIntrin>>>;
template class CliquePartitionInc<Clique<Graph_W<Ugraph<BBIntrin>, double>>>;
