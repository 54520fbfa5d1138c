// The "csp" variable file: the domain sizes of a constraint-satisfaction problem as text.
//   c ...   comment, ignored
//   x n     the number of variables
//   v i s   variable i (from 1) has s values
#ifndef VARDOK_CSP_CSP_FILE_H
#define VARDOK_CSP_CSP_FILE_H

#include <string>
#include <vector>

class BaseCSP {
public:
    static std::string FILE_EXT;  ///< extension of the variable files, "csp"
};

namespace cfunc {

/// Writes name + ".csp" (created or truncated): "x m", then "v i v[i-1]" for i = 1..m.
/// 0, or -1 when the file cannot be opened or written.
int write_csp_file(const std::string& name, const std::vector<int>& v);

/// The x value and the v sizes of the file, in file order; empty, after a level-0 line, when the
/// file cannot be opened for reading and writing (it is not written), breaks the format, or
/// holds a number of v lines other than its last x value. Lines keep their first 254 characters;
/// empty and blank lines are skipped.
std::vector<int> read_variable_info(const std::string& filename);

}  // namespace cfunc

#endif
