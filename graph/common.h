// Small containers, printers and comparators shared by the bit sets, graphs and searches.
#ifndef VARDOK_GRAPH_COMMON_H
#define VARDOK_GRAPH_COMMON_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace com {

/// Ends the process; every exit of the library goes through here so that tests can catch it.
[[noreturn]] void exit_process(int status);

/// Bytes of memory the process can be handed without swapping, killing or a failed allocation:
/// the least of MemAvailable of /proc/meminfo (else the free physical pages), the address space
/// RLIMIT_AS leaves beyond what the process maps, and what its memory cgroup and those above it
/// leave (cgroup_memory_left); infinity when none applies. Allocations succeed far beyond this on
/// an overcommitting system, so large ones are checked against it first.
double available_memory_bytes();

/// The least that the memory cgroups of the process, and those above them, leave: limit less
/// usage, from memory.max and memory.current under v2_root for the path of the "0::" line of
/// proc_cgroup (a file in the form of /proc/self/cgroup), and from memory.limit_in_bytes and
/// memory.usage_in_bytes under v1_root (where the v1 memory hierarchy is mounted) for the path of
/// its memory line. "max", v1's near-2^63 "no limit" and missing files set no limit; infinity
/// when nothing does.
double cgroup_memory_left(const std::string& proc_cgroup, const std::string& v2_root, const std::string& v1_root);

/// Replaces what available_memory_bytes() reports; 0 or less restores the system's figure. Lets
/// tests reach the memory guards without filling the machine.
void set_available_memory_for_testing(double bytes);

/// Bytes as a short text for messages: bytes, kB, MB or GB, whichever keeps 2 to 4 digits.
std::string memory_text(double bytes);

/// ctime text of now (24 characters and its line end); empty when the time cannot be formatted.
/// Heads the files the graph writers produce.
std::string local_time_text();

/// Writes each element followed by " ", then " [size]"; end_line adds a newline and a flush.
void print_vector(const std::vector<int>& v, std::ostream& o, bool end_line);

/// Fixed-capacity stack whose owner reads and writes `items` and `top` directly.
/// The stack never grows: the owner keeps `top` within the capacity given to `init`.
/// The capacity is not recorded, so a copy could not know how much to allocate:
/// copies are deleted, moves hand the array over.
template <class T>
struct stack_t {
    int top = 0;         ///< number of elements; items[0] is the bottom
    T* items = nullptr;  ///< owned array, capacity fixed by init

    stack_t() = default;
    ~stack_t() { delete[] items; }

    stack_t(const stack_t&) = delete;
    stack_t& operator=(const stack_t&) = delete;

    stack_t(stack_t&& o) noexcept : top(o.top), items(o.items) {
        o.top = 0;
        o.items = nullptr;
    }
    stack_t& operator=(stack_t&& o) noexcept {
        if (this != &o) {
            delete[] items;
            top = o.top;
            items = o.items;
            o.top = 0;
            o.items = nullptr;
        }
        return *this;
    }

    /// Replaces the array by one of n uninitialised elements and empties the stack.
    /// On failure (negative n, no memory) the stack keeps its present array.
    void init(int n) {
        if (n < 0) throw std::bad_array_new_length();
        T* fresh = new T[static_cast<std::size_t>(n)];
        delete[] items;
        items = fresh;
        top = 0;
    }

    /// Puts x at the bottom; the old bottom element moves to the top slot.
    void push_bottom(T x) {
        if (top == 0) {
            items[0] = x;
            top = 1;
            return;
        }
        items[top] = items[0];
        items[0] = x;
        ++top;
    }
};

/// Fixed-size owned array filled with one value; copies are deep.
template <class T>
struct my_array {
    T* data = nullptr;
    std::uint64_t size = 0;

    my_array(std::size_t n, T value) : data(alloc(n)), size(n) {
        for (std::uint64_t i = 0; i < size; ++i) data[i] = value;
    }
    ~my_array() { delete[] data; }

    my_array(const my_array& o) : data(alloc(static_cast<std::size_t>(o.size))), size(o.size) {
        for (std::uint64_t i = 0; i < size; ++i) data[i] = o.data[i];
    }
    my_array& operator=(const my_array& o) {
        if (this != &o) {
            my_array tmp(o);
            swap(tmp);
        }
        return *this;
    }
    my_array(my_array&& o) noexcept : data(o.data), size(o.size) {
        o.data = nullptr;
        o.size = 0;
    }
    my_array& operator=(my_array&& o) noexcept {
        if (this != &o) {
            delete[] data;
            data = o.data;
            size = o.size;
            o.data = nullptr;
            o.size = 0;
        }
        return *this;
    }

    void swap(my_array& o) noexcept {
        std::swap(data, o.data);
        std::swap(size, o.size);
    }

private:
    static T* alloc(std::size_t n) {
        if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return new T[n];
    }
};

/// Orders vertex indices by ascending val.
template <class T>
struct has_smaller_val {
    const std::vector<T>& val;
    explicit has_smaller_val(const std::vector<T>& v) : val(v) {}
    bool operator()(int a, int b) const { return val[a] < val[b]; }
};

/// Orders vertex indices by descending val.
template <class T>
struct has_greater_val {
    const std::vector<T>& val;
    explicit has_greater_val(const std::vector<T>& v) : val(v) {}
    bool operator()(int a, int b) const { return val[a] > val[b]; }
};

/// Ascending val; equal values are ordered by ascending tb.
template <class T>
struct has_smaller_val_with_tb {
    const std::vector<T>& val;
    const std::vector<T>& tb;
    has_smaller_val_with_tb(const std::vector<T>& v, const std::vector<T>& tie_break) : val(v), tb(tie_break) {}
    bool operator()(int a, int b) const {
        if (val[a] < val[b]) return true;
        return val[a] == val[b] && tb[a] < tb[b];
    }
};

/// Orders vertex indices by ascending product of index and val.
template <class T>
struct has_smaller_val_prod {
    const std::vector<T>& val;
    explicit has_smaller_val_prod(const std::vector<T>& v) : val(v) {}
    bool operator()(int a, int b) const { return a * val[a] < b * val[b]; }
};

/// Descending val; equal values are ordered by descending tb.
template <class T>
struct has_greater_val_with_tb {
    const std::vector<T>& val;
    const std::vector<T>& tb;
    has_greater_val_with_tb(const std::vector<T>& v, const std::vector<T>& tie_break) : val(v), tb(tie_break) {}
    bool operator()(int a, int b) const {
        if (val[a] > val[b]) return true;
        return val[a] == val[b] && tb[a] > tb[b];
    }
};

}  // namespace com

#endif
