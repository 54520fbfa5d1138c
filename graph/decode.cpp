#include "graph/decode.h"

#include <cstddef>
#include <stdexcept>
#include <string>

#include "bitsets/bbintrin.h"
#include "graph/logger.h"

namespace {

// Checked x = o[x]: a clique vertex outside a renumbering would otherwise read past it.
int map_back(const std::vector<int>& o, int x, const char* where) {
    if (x < 0 || static_cast<std::size_t>(x) >= o.size()) {
        throw std::out_of_range("vertex " + std::to_string(x) + " outside an ordering of " + std::to_string(o.size()) +
                                " vertices (0.." + std::to_string(static_cast<long long>(o.size()) - 1) + ")-" + where);
    }
    return o[static_cast<std::size_t>(x)];
}

std::vector<int> decoded(const std::vector<std::vector<int>>& orderings, const std::vector<int>& list,
                         const char* where) {
    std::vector<int> res(list);
    for (int& x : res) {
        for (auto it = orderings.rbegin(); it != orderings.rend(); ++it) x = map_back(*it, x, where);
    }
    return res;
}

}  // namespace

std::vector<int> Decode::decode_list(const std::vector<int>& list) const {
    return decoded(orderings, list, "Decode::decode_list");
}

void Decode::decode(const std::vector<int>& in, std::vector<int>& out) const {
    // Built aside so that a bad vertex leaves out as it was (and in may be out).
    std::vector<int> res = decoded(orderings, in, "Decode::decode");
    out.swap(res);
}

void Decode::reverse_in_place(std::vector<int>& v) {
    std::vector<int> w(v.size(), 0);
    for (std::size_t k = 0; k < v.size(); ++k) w.at(static_cast<std::size_t>(v[k])) = static_cast<int>(k);
    v.swap(w);
}

int GraphMap::build_mapping(std::vector<int>& order_l, std::vector<int>& order_r, std::string name_l,
                            std::string name_r) {
    // Orderings of different sizes cannot describe the same graph; refused before anything is
    // touched, as the maps below would read past the shorter one.
    if (order_l.size() != order_r.size()) {
        Logger(0).line << "bizarre ordering";
        return -1;
    }

    const std::size_t n = order_l.size();
    l2r.assign(n, -1);
    r2l.assign(n, -1);
    this->name_l.clear();
    this->name_r.clear();

    std::vector<int> pos_l(order_l);
    std::vector<int> pos_r(order_r);
    Decode::reverse_in_place(pos_l);
    Decode::reverse_in_place(pos_r);

    for (std::size_t v = 0; v < n; ++v) {
        l2r[v] = order_r[static_cast<std::size_t>(pos_l[v])];
        r2l[v] = order_l[static_cast<std::size_t>(pos_r[v])];
    }

    this->name_l = std::move(name_l);
    this->name_r = std::move(name_r);

    for (std::size_t v = 0; v < n; ++v) {
        if (r2l[static_cast<std::size_t>(l2r[v])] != static_cast<int>(v)) {
            Logger(0).line << "bizarre ordering";
            return -1;
        }
    }

    this->order_l = order_l;
    this->order_r = order_r;
    return 0;
}

void GraphMap::map_l2r(BBIntrin& from, BBIntrin& to, bool clear_first) {
    if (clear_first) to.erase_all();
    from.init_scan(BBObject::SCAN_FORWARD);
    for (int v = from.next_bit(); v != -1; v = from.next_bit()) to.set_bit(l2r[static_cast<std::size_t>(v)]);
}
