// The search variants of CliqueXRD, each one set of switches over one search core. The default
// variant 1007 gives every switch its value; the others state only what they change. The
// switches are read at compile time, so the default variant's code carries none of the others'
// tests, and each variant is chosen once per solve by the dispatch.
#ifndef VARDOK_CLIQUE_XRD_VARIANTS_H
#define VARDOK_CLIQUE_XRD_VARIANTS_H

namespace xrd {

/// How the single-vertex attempts treat the uncoloured candidates.
enum class attempts_t {
    ALL,                   ///< every vertex is tested; a survivor is branched on and its trial withdrawn
    FIRST_FAIL,            ///< tested until the first survivor; it and all after it are branched on
    SELECTIVE_FIRST_FAIL,  ///< FIRST_FAIL for the vertices up to d while more than one is left;
                           ///< the rest branched on untested
    SELECTIVE_ALL          ///< the vertices above d branched on untested, the others under ALL
};

/// What the root does after a root vertex raised the incumbent.
enum class root_t {
    NONE,  ///< nothing: the next root vertex follows
    SKIP,  ///< skips the run that cannot raise it again, grows the incumbent, cuts at the end
    SHORT  ///< the same without the partner swap and without the cuts
};

/// Algorithm 1007, the default: last-class prefilter, whole-node test, class tests, SELECTIVE
/// FIRST_FAIL attempts, and each new incumbent reported through the callback.
struct variant_1007 {
    static constexpr bool last_vertex_bound = false;
    static constexpr bool prefilter = true;
    static constexpr bool whole_node_test = true;
    static constexpr bool class_tests = true;
    /// A one-member class under test is stacked as a unit first, and when it is the first class to
    /// survive, its vertex is branched on; otherwise (plain) the class always goes back to U.
    static constexpr bool unit_class_branched = true;
    static constexpr attempts_t attempts = attempts_t::SELECTIVE_FIRST_FAIL;
    static constexpr root_t root = root_t::NONE;
    static constexpr bool k_target_checks = false;
    static constexpr bool restarts_incumbent_timer = false;
    static constexpr bool reports_incumbents = true;

    static constexpr int time_out_level = 0;
    static constexpr const char* time_out_line =
        "exiting on time out-CliqueXRD<Graph_t, MAXNC>::"
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(...)";
    /// The time-out line shows the elapsed seconds between two fixed texts.
    static constexpr bool time_out_shows_seconds = false;
    static constexpr const char* time_out_tail = "";

    // Suffixes of the root lines: "skipping k vertices...", "CUT-skipping all remaining
    // vertices", and the two lines of a grown incumbent.
    static constexpr const char* skip_suffix = "";
    static constexpr const char* end_suffix = "";
    static constexpr const char* clique_suffix = "";

    /// The bound routine, as its inconsistency lines name it.
    static constexpr const char* paint_name =
        "paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND()";
    static constexpr const char* vhat_suffix =
        "-paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(...)";

    // An empty class at or above kmin under the last-vertex cut: a line naming the routine and
    // the "found bizarre" line, in the order and at the level given here.
    static constexpr const char* empty_class_routine = "";
    static constexpr int empty_class_level = 0;
    static constexpr bool empty_class_routine_first = true;
    static constexpr bool empty_class_exiting = true;

    /// The variant whose bound routine this one runs.
    using bound = variant_1007;
};

/// Shared by the variants with the last-vertex bound whose inconsistency lines name the
/// original colouring routine.
struct last_iset_variant : variant_1007 {
    static constexpr bool last_vertex_bound = true;
    static constexpr const char* empty_class_routine = "CliqueXRD<Graph_t, MAXNC>::paint_incRD_lastIset()";
    static constexpr int empty_class_level = 2;
    static constexpr bool empty_class_exiting = false;
    static constexpr bool reports_incumbents = false;
    static constexpr root_t root = root_t::SKIP;
};

/// Algorithm 6, expand_sel_R_doll_UBp_UBRD_NEW.
struct variant_6 : last_iset_variant {
    static constexpr bool prefilter = false;
    static constexpr bool unit_class_branched = false;
    static constexpr attempts_t attempts = attempts_t::SELECTIVE_ALL;
    static constexpr root_t root = root_t::SHORT;
    static constexpr bool restarts_incumbent_timer = true;
    static constexpr int time_out_level = 2;
    static constexpr const char* time_out_line = "exiting on time out-expand_sel_R_doll_UBp_UBRD_NEW";
    static constexpr const char* paint_name = "paint_incRD_lastIset()";
    static constexpr const char* vhat_suffix = "";
    using bound = variant_6;
};

/// Algorithm 1000, TEST_ALL_SINGLE_VERTEX_ATTEMPT (the solver's algorithm 1).
struct variant_1000 : last_iset_variant {
    static constexpr bool prefilter = false;
    static constexpr attempts_t attempts = attempts_t::ALL;
    static constexpr const char* time_out_line =
        "exiting on time out-CliqueXRD<Graph_t, MAXNC>::TEST_ALL_SINGLE_VERTEX_ATTEMPT(...)";
    static constexpr const char* skip_suffix = "-CliqueXRD<Graph_t, MAXNC>::TEST_ALL_SINGLE_VERTEX_ATTEMPT(...)";
    static constexpr const char* end_suffix = skip_suffix;
    static constexpr const char* clique_suffix = skip_suffix;
    static constexpr const char* paint_name = "paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT";
    static constexpr const char* empty_class_routine =
        "-CliqueXRD<Graph_t, MAXNC>::paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT";
    static constexpr int empty_class_level = 0;
    static constexpr bool empty_class_routine_first = false;
    static constexpr bool empty_class_exiting = true;
    using bound = variant_1000;
};

/// Algorithms 1001 and 1002, TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT.
struct variant_1001 : last_iset_variant {
    static constexpr bool prefilter = false;
    static constexpr bool unit_class_branched = false;
    static constexpr attempts_t attempts = attempts_t::FIRST_FAIL;
    static constexpr bool restarts_incumbent_timer = true;
    static constexpr int time_out_level = 2;
    static constexpr const char* time_out_line = "exiting on time out-TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT";
    static constexpr const char* paint_name = "paint_incRD_lastIset()";
    using bound = variant_1001;
};

/// Algorithm 1003, TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER.
struct variant_1003 : last_iset_variant {
    static constexpr attempts_t attempts = attempts_t::ALL;
    static constexpr int time_out_level = 2;
    static constexpr const char* time_out_line =
        "exiting on time out-TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER";
    static constexpr const char* paint_name = "paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT";
    using bound = variant_1003;
};

/// The suffixes that 1004 and 1008 share.
struct no_russian_doll_suffixes : last_iset_variant {
    static constexpr const char* skip_suffix =
        "- CliqueXRD<Graph_t, MAXNC>::"
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_NO_RUSSIAN_DOLL_WITH_LAST_ISET_PREFILTER(...)";
    static constexpr const char* end_suffix =
        " CliqueXRD<Graph_t, MAXNC>::"
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_NO_RUSSIAN_DOLL_WITH_LAST_ISET_PREFILTER(...)";
    static constexpr const char* clique_suffix =
        "- CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(...)";
    static constexpr int empty_class_level = 0;
    static constexpr bool empty_class_exiting = true;
    static constexpr const char* vhat_suffix = "";
};

/// Algorithm 1004, TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER.
struct variant_1004 : no_russian_doll_suffixes {
    static constexpr bool class_tests = false;
    static constexpr bool unit_class_branched = false;
    static constexpr int time_out_level = 2;
    static constexpr const char* time_out_line = "exiting on time out-TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER";
    static constexpr const char* paint_name = "paint_TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER()";
    static constexpr const char* empty_class_routine =
        "-CliqueXRD<Graph_t, MAXNC>::paint_TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER(...)";
    using bound = variant_1004;
};

/// Algorithm 1008, TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER (the
/// solver's algorithm 3): the default bound routine with the last-vertex bound.
struct variant_1008 : no_russian_doll_suffixes {
    static constexpr const char* time_out_line =
        "exiting on time out-CliqueXRD<Graph_t, MAXNC>::"
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(...)";
    static constexpr const char* paint_name =
        "paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER()";
    static constexpr const char* empty_class_routine =
        "-CliqueXRD<Graph_t, "
        "MAXNC>::paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(...)";
    using bound = variant_1008;
};

/// Algorithm 1005, TEST_NO_ISET_CHUNKS_NO_ISBOUND: colouring and single-vertex tests only.
struct variant_1005 : variant_1007 {
    static constexpr bool prefilter = false;
    static constexpr bool whole_node_test = false;
    static constexpr bool class_tests = false;
    static constexpr bool unit_class_branched = false;
    static constexpr bool reports_incumbents = false;
    static constexpr root_t root = root_t::SKIP;
    static constexpr int time_out_level = 2;
    static constexpr const char* time_out_line = "exiting on time out-TEST_NO_ISET_CHUNKS_NO_ISBOUND";
    static constexpr const char* skip_suffix = "- CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISET_CHUNKS_NO_ISBOUND(...)";
    static constexpr const char* end_suffix = " CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISET_CHUNKS_NO_ISBOUND(...)";
    static constexpr const char* clique_suffix = skip_suffix;
    static constexpr const char* paint_name = "paint_TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER()";
    static constexpr const char* vhat_suffix = "";
    using bound = variant_1005;
};

/// Algorithm 1006, TEST_NO_ISBOUND: the default without the prefilter and the whole-node test.
struct variant_1006 : variant_1007 {
    static constexpr bool prefilter = false;
    static constexpr bool whole_node_test = false;
    static constexpr bool reports_incumbents = false;
    static constexpr root_t root = root_t::SKIP;
    static constexpr int time_out_level = 2;
    static constexpr const char* time_out_line = "exiting on time out-TEST_NO_ISBOUND";
    static constexpr const char* skip_suffix = "- CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISBOUND(...)";
    static constexpr const char* end_suffix = " CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISBOUND(...)";
    static constexpr const char* clique_suffix = skip_suffix;
    using bound = variant_1006;
};

/// Algorithm 1010, the k-clique search: the default bound routine, target checks at the root.
struct variant_1010 : variant_1007 {
    static constexpr bool reports_incumbents = false;
    static constexpr root_t root = root_t::SKIP;
    static constexpr bool k_target_checks = true;
    static constexpr int time_out_level = 2;
    static constexpr const char* time_out_line = "exiting on time out- elapsed time: ";
    static constexpr bool time_out_shows_seconds = true;
    static constexpr const char* time_out_tail =
        "-TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE";
    static constexpr const char* skip_suffix =
        "- CliqueXRD<Graph_t, MAXNC>::"
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE(...)";
    static constexpr const char* end_suffix =
        " CliqueXRD<Graph_t, MAXNC>::"
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE(...)";
    static constexpr const char* clique_suffix = skip_suffix;
    using bound = variant_1007;
};

}  // namespace xrd

#endif
