// CorrespondenceVector: the Python list protocol over pcl::Correspondences.
//
// Element objects taken by index or by iteration alias the list's storage, so that writing a field
// of one changes the list, as with the items of a Python list. A list that changes size may move or
// free that storage; before it does, every element object still aliasing it is handed its own copy
// of the element it showed. No element object ever reads storage the list has released, whether
// the list grows, shrinks or is destroyed, and the pipeline may fill a list the caller holds.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <sstream>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

#include <pybind11/typing.h>

#include "python/bindings.h"

namespace vardok_pybind {
namespace {

using pcl::Correspondence;
using List = pcl::Correspondences;
using SizeType = List::size_type;
using DiffType = List::difference_type;

/// Positions [first, last) of a list whose element objects may still alias it.
struct HandedOut {
    SizeType first = 0;
    SizeType last = 0;
};

/// One entry per native list that has handed out element objects through its current Python
/// object; a capsule kept alive by that object erases the entry when the object dies. Element
/// objects keep their list's Python object alive, so an entry outlives every element it covers.
std::unordered_map<const List*, HandedOut>& handedOut() {
    // Never destroyed: capsules may still erase entries while the interpreter shuts down.
    static auto* entries = new std::unordered_map<const List*, HandedOut>();
    return *entries;
}

void forgetList(void* list) { handedOut().erase(static_cast<const List*>(list)); }

void recordHandOut(const List& list, SizeType position, py::handle list_object) {
    auto& entries = handedOut();
    auto found = entries.find(&list);
    if (found == entries.end()) {
        entries.emplace(&list, HandedOut{position, position + 1});
        py::detail::keep_alive_impl(list_object, py::capsule(&list, forgetList));
        return;
    }
    HandedOut& range = found->second;
    if (range.first == range.last) {
        range = HandedOut{position, position + 1};
    } else {
        range.first = std::min(range.first, position);
        range.last = std::max(range.last, position + 1);
    }
}

/// Turns an element object that aliases a list slot into one that owns a copy of that slot.
void giveOwnCopy(py::handle element, const py::detail::type_info* type) {
    auto* instance = reinterpret_cast<py::detail::instance*>(element.ptr());
    py::detail::value_and_holder slot = instance->get_value_and_holder(type);
    if (!slot || slot.holder_constructed()) return;
    auto* aliased = slot.value_ptr<Correspondence>();
    auto copy = std::make_unique<Correspondence>(*aliased);
    py::detail::deregister_instance(instance, aliased, type);
    slot.value_ptr() = copy.get();
    using Holder = std::unique_ptr<Correspondence>;
    new (std::addressof(slot.holder<Holder>())) Holder(std::move(copy));
    slot.set_holder_constructed();
    instance->owned = true;
    py::detail::register_instance(instance, slot.value_ptr(), type);
}

/// Called before every change of size: afterwards no element object aliases the list.
void detachElements(List& list) {
    auto entry = handedOut().find(&list);
    if (entry == handedOut().end()) return;
    const HandedOut range = std::exchange(entry->second, HandedOut{});
    const py::detail::type_info* type = py::detail::get_type_info(typeid(Correspondence));
    if (type == nullptr) return;
    const SizeType last = std::min(range.last, list.size());
    for (SizeType i = range.first; i < last; ++i) {
        auto element = py::reinterpret_steal<py::object>(py::detail::find_registered_python_instance(&list[i], type));
        if (element) giveOwnCopy(element, type);
    }
}

py::handle pythonObjectOf(const List& list) {
    const py::detail::type_info* type = py::detail::get_type_info(typeid(List));
    return py::detail::find_registered_python_instance(const_cast<List*>(&list), type);
}

SizeType wrapIndex(DiffType i, SizeType n) {
    if (i < 0) i += static_cast<DiffType>(n);
    if (i < 0 || static_cast<SizeType>(i) >= n) throw py::index_error();
    return static_cast<SizeType>(i);
}

/// Items of any iterable, converted before the list is touched, so that a failing item or an
/// iterable that walks the list itself leaves it as it was.
List gather(const py::iterable& items) {
    List gathered;
    for (py::handle item : items) gathered.push_back(item.cast<Correspondence>());
    return gathered;
}

/// Positions of a slice over a list of n items, in slice order.
struct SliceIndices {
    py::ssize_t start = 0, stop = 0, step = 0, length = 0;
    SliceIndices(const py::slice& slice, SizeType n) {
        if (!slice.compute(static_cast<py::ssize_t>(n), &start, &stop, &step, &length)) throw py::error_already_set();
    }
    SizeType at(py::ssize_t i) const { return static_cast<SizeType>(start + i * step); }
};

/// Walks the list by position, so that the list may change while an iterator is alive.
struct ElementIterator {
    py::object list_object;
    SizeType next = 0;
};

}  // namespace

void bindCorrespondenceVector(py::module_& m) {
    py::class_<ElementIterator>(py::handle(), "iterator", py::module_local())
        .def("__iter__", [](ElementIterator& it) -> ElementIterator& { return it; })
        .def(
            "__next__",
            [](ElementIterator& it) -> Correspondence& {
                List& list = it.list_object.cast<List&>();
                if (it.next >= list.size()) throw py::stop_iteration();
                const SizeType position = it.next++;
                recordHandOut(list, position, it.list_object);
                return list[position];
            },
            py::return_value_policy::reference_internal);

    py::class_<List, std::shared_ptr<List>> cl(m, "CorrespondenceVector", py::module_local());

    cl.def(py::init<>());
    cl.def(py::init<const List&>(), "Copy constructor");

    cl.def(
        "__repr__",
        [](const List& v) {
            std::ostringstream s;
            s << "CorrespondenceVector" << '[';
            for (SizeType i = 0; i < v.size(); ++i) {
                s << v[i];
                if (i != v.size() - 1) s << ", ";
            }
            s << ']';
            return s.str();
        },
        "Return the canonical string representation of this list.");

    cl.def(
        "append",
        [](List& v, const Correspondence& x) {
            const Correspondence value = x;
            detachElements(v);
            v.push_back(value);
        },
        py::arg("x"), "Add an item to the end of the list");

    cl.def(py::init([](const py::iterable& it) { return std::make_shared<List>(gather(it)); }));

    cl.def(
        "clear",
        [](List& v) {
            detachElements(v);
            v.clear();
        },
        "Clear the contents");

    cl.def(
        "extend",
        [](List& v, const List& src) {
            const List items = src;  // src may be v itself
            detachElements(v);
            v.insert(v.end(), items.begin(), items.end());
        },
        py::arg("L"), "Extend the list by appending all the items in the given list");

    cl.def(
        "extend",
        [](List& v, const py::iterable& it) {
            const List items = gather(it);
            detachElements(v);
            v.insert(v.end(), items.begin(), items.end());
        },
        py::arg("L"), "Extend the list by appending all the items in the given list");

    cl.def(
        "insert",
        [](List& v, DiffType i, const Correspondence& x) {
            if (i < 0) i += static_cast<DiffType>(v.size());
            if (i < 0 || static_cast<SizeType>(i) > v.size()) throw py::index_error();
            const Correspondence value = x;
            detachElements(v);
            v.insert(v.begin() + i, value);
        },
        py::arg("i"), py::arg("x"), "Insert an item at a given position.");

    cl.def(
        "pop",
        [](List& v) {
            if (v.empty()) throw py::index_error();
            detachElements(v);
            Correspondence t = v.back();
            v.pop_back();
            return t;
        },
        "Remove and return the last item");

    cl.def(
        "pop",
        [](List& v, DiffType i) {
            const SizeType position = wrapIndex(i, v.size());
            detachElements(v);
            Correspondence t = v[position];
            v.erase(v.begin() + static_cast<DiffType>(position));
            return t;
        },
        py::arg("i"), "Remove and return the item at index ``i``");

    cl.def("__setitem__", [](List& v, DiffType i, const Correspondence& t) { v[wrapIndex(i, v.size())] = t; });

    cl.def(
        "__getitem__",
        [](const List& v, const py::slice& slice) {
            const SliceIndices s(slice, v.size());
            auto seq = std::make_shared<List>();
            seq->reserve(static_cast<SizeType>(s.length));
            for (py::ssize_t i = 0; i < s.length; ++i) seq->push_back(v[s.at(i)]);
            return seq;
        },
        py::arg("s"), "Retrieve list elements using a slice object");

    cl.def(
        "__setitem__",
        [](List& v, const py::slice& slice, const List& value) {
            const SliceIndices s(slice, v.size());
            if (static_cast<SizeType>(s.length) != value.size())
                throw std::runtime_error("Left and right hand size of slice assignment have different sizes!");
            const List items = value;  // value may be v itself, read while it is overwritten
            for (py::ssize_t i = 0; i < s.length; ++i) v[s.at(i)] = items[static_cast<SizeType>(i)];
        },
        "Assign list elements using a slice object");

    cl.def(
        "__delitem__",
        [](List& v, DiffType i) {
            const SizeType position = wrapIndex(i, v.size());
            detachElements(v);
            v.erase(v.begin() + static_cast<DiffType>(position));
        },
        "Delete the list elements at index ``i``");

    // Marks the positions first: erasing one by one would shift the positions still to come, and a
    // negative step would then erase the wrong items and run past the front.
    cl.def(
        "__delitem__",
        [](List& v, const py::slice& slice) {
            const SliceIndices s(slice, v.size());
            std::vector<bool> doomed(v.size(), false);
            for (py::ssize_t i = 0; i < s.length; ++i) doomed[s.at(i)] = true;
            detachElements(v);
            SizeType kept = 0;
            for (SizeType i = 0; i < v.size(); ++i)
                if (!doomed[i]) v[kept++] = v[i];
            v.erase(v.begin() + static_cast<DiffType>(kept), v.end());
        },
        "Delete list elements using a slice object");

    cl.def(
        "__getitem__",
        [](List& v, DiffType i) -> Correspondence& {
            const SizeType position = wrapIndex(i, v.size());
            auto list_object = py::reinterpret_steal<py::object>(pythonObjectOf(v));
            recordHandOut(v, position, list_object);
            return v[position];
        },
        py::return_value_policy::reference_internal);

    cl.def(
        "__iter__",
        [](List& v) -> py::typing::Iterator<Correspondence&> {
            return py::cast(ElementIterator{py::reinterpret_steal<py::object>(pythonObjectOf(v)), 0});
        },
        py::keep_alive<0, 1>());

    cl.def(
        "__bool__", [](const List& v) -> bool { return !v.empty(); }, "Check whether the list is nonempty");

    cl.def("__len__", [](const List& v) { return v.size(); });
}

}  // namespace vardok_pybind
