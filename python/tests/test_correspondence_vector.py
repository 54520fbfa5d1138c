"""CorrespondenceVector: the list protocol, element objects that alias the list, and their safety."""
import gc

import pytest

import vardok_pybind as vp


def corr(q, m=None, d=None):
    c = vp.Correspondence()
    c.index_query = q
    c.index_match = q + 100 if m is None else m
    c.distance = q / 4 if d is None else d
    return c


def make(*queries):
    return vp.CorrespondenceVector([corr(q) for q in queries])


def queries(v):
    return [c.index_query for c in v]


def test_empty_list_and_missing_members():
    v = vp.CorrespondenceVector()
    assert len(v) == 0 and not v
    assert repr(v) == "CorrespondenceVector[]"
    for name in ("count", "remove", "__contains__", "__eq__"):
        assert name not in vars(vp.CorrespondenceVector)


def test_repr_uses_the_correspondence_text():
    assert repr(vp.CorrespondenceVector([corr(1, 2, 0.5), vp.Correspondence()])) == \
        "CorrespondenceVector[1 2 0.5, 0 -1 3.40282e+38]"


def test_list_protocol():
    v = make(0, 1, 2)
    v.append(x=corr(3))
    v.insert(0, corr(-1))
    v.insert(-1, corr(9))                         # before the last item, as list.insert does
    v.extend(make(4))
    v.extend([corr(5)])
    assert queries(v) == [-1, 0, 1, 2, 9, 3, 4, 5]
    assert v.pop().index_query == 5
    assert v.pop(0).index_query == -1
    assert v.pop(i=-1).index_query == 4
    del v[3]
    v[0] = corr(7)
    assert queries(v) == [7, 1, 2, 3]
    assert v[-1].index_query == 3
    assert queries(v[1:3]) == [1, 2] and queries(v[::-1]) == [3, 2, 1, 7]
    v[::2] = make(10, 12)
    assert queries(v) == [10, 1, 12, 3]
    del v[1:3]
    assert queries(v) == [10, 3]
    copy = vp.CorrespondenceVector(v)
    copy[0].index_query = 55
    assert queries(v) == [10, 3]
    v.clear()
    assert len(v) == 0 and queries(copy) == [55, 3]


@pytest.mark.parametrize(
    "call",
    [
        lambda v: v[3], lambda v: v[-4], lambda v: v.pop(3), lambda v: vp.CorrespondenceVector().pop(),
        lambda v: v.insert(4, corr(0)), lambda v: v.__delitem__(-4), lambda v: v.__setitem__(3, corr(0)),
    ],
)
def test_positions_outside_the_list_raise_index_error(call):
    v = make(0, 1, 2)
    with pytest.raises(IndexError):
        call(v)
    assert queries(v) == [0, 1, 2]


@pytest.mark.parametrize(
    "call, error",
    [
        (lambda v: v.append(None), TypeError),
        (lambda v: v.append(5), TypeError),
        (lambda v: v[2**70], TypeError),
        (lambda v: v.extend([corr(7), "x"]), RuntimeError),
        (lambda v: v.extend(5), TypeError),
        (lambda v: v.__setitem__(slice(0, 2), make(1)), RuntimeError),
    ],
)
def test_bad_arguments_leave_the_list_unchanged(call, error):
    v = make(0, 1, 2)
    with pytest.raises(error):
        call(v)
    assert queries(v) == [0, 1, 2]


def test_element_objects_alias_the_list():
    v = make(0, 1)
    first = v[0]
    first.distance = 7.0
    assert v[0].distance == 7.0
    assert v[0] is first                    # the same object while it lives
    assert first in v                       # membership compares by identity
    assert corr(0, 100, 7.0) not in v
    assert [c is first for c in v] == [True, False]


# Python lists can be resized at any moment; element objects taken earlier must keep showing what
# they showed and never read storage the list has moved or released.
@pytest.mark.parametrize(
    "resize",
    [
        lambda v: v.extend(make(*range(10, 2000))),           # grows: the storage moves
        lambda v: v.append(corr(9)),
        lambda v: v.insert(0, corr(9)),
        lambda v: (v.clear(), v.append(corr(9)), v.append(corr(8))),   # storage reused for new items
        lambda v: v.pop(0),
        lambda v: v.__delitem__(slice(None, None, -1)),
    ],
    ids=["extend", "append", "insert", "clear-refill", "pop", "delete-all"],
)
def test_element_objects_survive_a_resize(resize):
    v = make(0, 1, 2)
    taken = v[0]
    iterated = list(v)
    resize(v)
    assert (taken.index_query, taken.index_match, taken.distance) == (0, 100, 0.0)
    assert queries(iterated) == [0, 1, 2]
    taken.index_query = -5                  # writes its own copy, not the list
    assert -5 not in queries(v)
    if len(v):
        assert v[0] is not taken


def test_element_objects_outlive_their_list():
    taken = make(0, 1, 2)[1]
    iterator = iter(make(5, 6))
    gc.collect()
    assert (taken.index_query, taken.index_match) == (1, 101)
    assert [c.index_query for c in iterator] == [5, 6]


def test_iteration_follows_a_changing_list():
    v = make(0, 1, 2)
    seen = []
    for c in v:
        seen.append(c.index_query)
        if c.index_query == 0:
            v.pop()
            v.extend(make(*range(20, 40)))
    assert seen == [0, 1] + list(range(20, 40))
    it = iter(v)
    v.clear()
    assert list(it) == []


@pytest.mark.parametrize(
    "where", [slice(None, None, -1), slice(None, None, -2), slice(-1, 0, -3), slice(1, None, 2), slice(5, 1, -1)]
)
def test_deleting_a_slice_deletes_what_a_python_list_would(where):
    v = make(*range(8))
    expected = list(range(8))
    del v[where]
    del expected[where]
    assert queries(v) == expected


def test_a_list_may_be_its_own_source():
    v = make(0, 1, 2)
    v.extend(v)
    assert queries(v) == [0, 1, 2, 0, 1, 2]
    v.extend(c for c in v)                  # iterates the list while it is being extended
    assert queries(v) == [0, 1, 2] * 4
    w = make(0, 1, 2, 3)
    w[::-1] = w
    assert queries(w) == [3, 2, 1, 0]
