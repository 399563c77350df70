/*
 * Implements TGeneral_Tree as an AVL tree whose nodes live in blocks of 1024 pooled records,
 * addressed by 1-based 32-bit links, so growing the pool never moves an existing node. Insert and
 * WhereIs descend from the root and record the path in path_ and dirs_. Insert hangs the new node
 * below the end of that path, and Rebalance retraces it. WhereIs remembers the gap where a key
 * missed, so Add_One_To_Nearest can reuse it until an insertion, a new comparison or a clear drops
 * it. Walks run on an explicit stack and count themselves in walking_, and insertion and clearing
 * refuse to run while that count is raised. BuildPtrArray and TraverseReordering copy the data
 * pointers into arrays, which the unit's quick sort orders and TraverseArray hands to the in-order
 * event.
 */
#include "corpus/results/General_Trees.h"

#include <limits>
#include <utility>

#include "platform/vcl/SysUtils.h"
#include "runtime/identity/myKpSmall.h"

namespace cv {

const char16_t* const TreeStackOverflow = u"lopsided data: stack overflow in Tree";

namespace {
// One below the int32 maximum, so the node count, kept in the int32_t counter, cannot overflow.
constexpr uint32_t kMaxNodes = static_cast<uint32_t>(std::numeric_limits<int32_t>::max()) - 1;

// Counts a walk or an event in progress for its lifetime.
struct CountScope {
    int& n;
    explicit CountScope(int& count) : n(count) { ++n; }
    ~CountScope() { --n; }
    CountScope(const CountScope&) = delete;
    CountScope& operator=(const CountScope&) = delete;
};
}  // namespace

TGeneral_Tree::TGeneral_Tree(TCompare2FunctOfObject aCompare) {
    // Without a comparison, every item compares equal: after the first insertion, each further
    // item is reported through the found-match event and not stored.
    if (aCompare)
        fCompareFunct = std::move(aCompare);
    else
        fCompareFunct = [](const void*, const void*) { return 0; };
    // The events call the virtual slots through this, so a descendant's overrides run until a
    // caller assigns other functions.
    DoFoundMatchFunction = [this](anything_ptr& item) { Do_Found_Match(item); };
    DoInOrderFunction = [this](anything_ptr& item) { Do_In_Order(item); };
    DoAddedOneFunction = [this](anything_ptr& item) { Do_Added_One(item); };
    DoDeletingFunction = [this](anything_ptr& item) { Do_Deleting(item); };
}

TGeneral_Tree::~TGeneral_Tree() {
    // The deleting events of a descendant have already gone with its part of
    // the object; the base's own slot is what is left to call.
    DoDeletingFunction = nullptr;
    try {
        DeleteAll();
    } catch (...) {
        // a failing yield must not escape a destructor
    }
}

int32_t TGeneral_Tree::ApproxCompare(const void*, const void*) { return 0; }
bool TGeneral_Tree::IsASeed(const void*) { return false; }
void TGeneral_Tree::Do_Found_Match(anything_ptr&) {}
void TGeneral_Tree::Do_Added_One(anything_ptr&) {}
void TGeneral_Tree::Do_In_Order(anything_ptr&) {}
void TGeneral_Tree::Do_Deleting(anything_ptr&) {}
void TGeneral_Tree::Seed_Tree() {}
void TGeneral_Tree::Do_Nowt(anything_ptr&) {}

void TGeneral_Tree::SetCompareFunction(TCompare2FunctOfObject aCompare) {
    fCompareFunct = std::move(aCompare);
    // The remembered gap was found under the old order, so Add_One_To_Nearest must descend from
    // the root again.
    miss_valid_ = false;
}

void TGeneral_Tree::ThrowTooDeep() { throw EListError(TreeStackOverflow); }

anything_ptr TGeneral_Tree::Root() { return froot ? node(froot) : nullptr; }

void TGeneral_Tree::CheckNotWalking() const {
    if (walking_ > 0) throw EListError(u"TGeneral_Tree: cleared from one of its own events");
}

// ---- the node pool ----

uint32_t TGeneral_Tree::NewNode(const anything& item) {
    if (used_ >= kMaxNodes) throw EListError(u"TGeneral_Tree: too many nodes");
    // A block is added each time used_ reaches a new 1024-node boundary: with used_ at 1024, the
    // next node needs block 1.
    if ((used_ >> kBlockBits) >= blocks_.size()) blocks_.push_back(std::make_unique<Node[]>(kBlockSize));
    // Links are 1-based so that 0 can mean no link; nd subtracts one, so link 1025 is slot 0 of
    // block 1.
    const uint32_t link = ++used_;
    Node& n = nd(link);
    n.a = item;
    n.balance = 0;
    return link;
}

// ---- balancing ----

uint32_t& TGeneral_Tree::Link(uint32_t x, int side) {
    Node& n = nd(x);
    return side < 0 ? n.a.left : n.a.right;
}

// Lifts the child of x on `side` above x; answers the child.
uint32_t TGeneral_Tree::Lift(uint32_t x, int side) {
    // A single rotation: z's inner child moves under x, then x becomes z's child on the other
    // side; the caller relinks z into x's old place.
    const uint32_t z = Link(x, side);
    Link(x, side) = Link(z, -side);
    Link(z, -side) = x;
    return z;
}

// A node was hung below path_[depth - 1] on side dirs_[depth - 1]: retrace
// the balance factors up the path and rotate once where one tips.
void TGeneral_Tree::Rebalance(size_t depth) {
    for (size_t k = depth; k-- > 0;) {
        const uint32_t x = path_[k];
        Node& nx = nd(x);
        // dirs_ holds -1 or +1 for the side the descent took, so the factor moves toward the side
        // that grew.
        nx.balance = static_cast<int8_t>(nx.balance + dirs_[k]);
        // A factor back at 0 means this subtree kept its height, so nothing above it changes.
        if (nx.balance == 0) return;
        // At plus or minus 1 the subtree grew by one level, so the retrace goes on to the parent.
        if (nx.balance == 1 || nx.balance == -1) continue;
        const int s = nx.balance > 0 ? 1 : -1;  // the heavy side
        const uint32_t z = Link(x, s);
        Node& nz = nd(z);
        uint32_t top;
        // z leans the same way as x, or not at all, so one rotation at x is enough.
        if (nz.balance * s >= 0) {
            top = Lift(x, s);
            nx.balance = 0;
            nz.balance = 0;
        } else {
            Node& ny = nd(Link(z, -s));
            const int yb = ny.balance;
            Link(x, s) = Lift(z, -s);
            top = Lift(x, s);
            // Double rotation: y, z's inner child, becomes the top. With s = 1 and y leaning
            // right, x ends at -1 and z at 0; with y leaning left, x ends at 0 and z at +1.
            nx.balance = static_cast<int8_t>(yb == s ? -s : 0);
            nz.balance = static_cast<int8_t>(yb == -s ? s : 0);
            ny.balance = 0;
        }
        // The new top takes x's place, at the root or under the path's previous node. After an
        // insertion's rotation the subtree has its old height again, so the retrace stops.
        if (k == 0)
            froot = top;
        else
            Link(path_[k - 1], dirs_[k - 1]) = top;
        return;
    }
}

// ---- insertion and search ----

anything_ptr TGeneral_Tree::Insert(const anything& item, bool fromNearest) {
    if (walking_ > 0) throw EListError(u"TGeneral_Tree: added to from one of its own events");
    MyYieldProcess();
    const void* key = item.this_;
    bool descend = true;
    // The fast path needs a remembered miss and a recorded path; that path ends at the node below
    // which the missed key would hang.
    if (fromNearest && miss_valid_ && depth_ > 0) {
        // The gap of the last missed search: the item belongs there when it
        // falls on the same side of the last node and between the bounds.
        const uint32_t last = path_[depth_ - 1];
        const int32_t c = fCompareFunct(key, node(last)->this_);
        if (c == 0) {
            anything_ptr p = node(last);
            FoundMatch(p);
            return nullptr;
        }
        // The key must fall on the same side of that node as the missed key did; otherwise its
        // place is elsewhere.
        if ((c < 0) == (dirs_[depth_ - 1] < 0)) {
            descend = false;
            for (const uint32_t bound : {miss_low_, miss_high_}) {
                if (!bound || bound == last) continue;
                const int32_t cb = fCompareFunct(key, node(bound)->this_);
                if (cb == 0) {
                    anything_ptr p = node(bound);
                    FoundMatch(p);
                    return nullptr;
                }
                // For the lower bound the key must compare above it, and for the upper bound below
                // it. Failing either means the key lies outside the gap, and the descent from the
                // root is needed.
                if ((bound == miss_low_) != (cb > 0)) {
                    descend = true;
                    break;
                }
            }
        }
    }
    // Any insertion attempt ends the remembered gap, since the new node may fill it.
    miss_valid_ = false;
    if (descend) {
        // The descent rebuilds path_ and dirs_, which Rebalance retraces afterwards.
        depth_ = 0;
        uint32_t at = froot;
        while (at) {
            Node& n = nd(at);
            const int32_t c = fCompareFunct(key, n.a.this_);
            if (c == 0) {
                anything_ptr p = &n.a;
                FoundMatch(p);
                return nullptr;
            }
            Step(at, c < 0 ? -1 : 1);
            at = c < 0 ? n.a.left : n.a.right;
        }
    }
    const uint32_t link = NewNode(item);
    anything_ptr p = node(link);
    // The added-one event sees the node before it is linked into the tree.
    if (DoAddedOneFunction) {
        const CountScope busy(walking_);  // the event may neither add to nor clear this tree
        DoAddedOneFunction(p);
    }
    // The event cannot set links.
    Node& fresh = nd(link);
    fresh.a.left = 0;
    fresh.a.right = 0;
    fresh.balance = 0;
    // An empty path means the tree was empty, so the node becomes the root.
    if (depth_ == 0) {
        froot = link;
    } else {
        Node& parent = nd(path_[depth_ - 1]);
        (dirs_[depth_ - 1] < 0 ? parent.a.left : parent.a.right) = link;
        Rebalance(depth_);
    }
    ++counter;
    fTreeModified = true;
    return node(link);
}

void TGeneral_Tree::FoundMatch(anything_ptr p) {
    if (!DoFoundMatchFunction) return;
    const CountScope busy(walking_);  // the event may neither add to nor clear this tree
    DoFoundMatchFunction(p);
}

anything_ptr TGeneral_Tree::Add_OnePtr(const anything& item) { return Insert(item, false); }
// False means an equal item was already stored; that item went to the found-match event.
bool TGeneral_Tree::Add_One(const anything& item) { return Insert(item, false) != nullptr; }
bool TGeneral_Tree::Add_One_To_Nearest(const anything& item) { return Insert(item, true) != nullptr; }

anything_ptr TGeneral_Tree::WhereIs(const void* key) {
    MyYieldProcess();
    depth_ = 0;
    // Both bounds start empty, so a key beyond every node leaves one side at 0.
    miss_low_ = miss_high_ = 0;
    uint32_t at = froot;
    while (at) {
        // Set on every visited node: after a hit it is the found node, and after a miss it is the
        // last node of the descent.
        nearest_find = at;
        Node& n = nd(at);
        const int32_t c = fCompareFunct(key, n.a.this_);
        if (c == 0) {
            miss_valid_ = false;
            return &n.a;
        }
        Step(at, c < 0 ? -1 : 1);
        if (c < 0) {
            // Going left, this node is the nearest one known above the key; going right, it is the
            // nearest one below.
            miss_high_ = at;
            at = n.a.left;
        } else {
            miss_low_ = at;
            at = n.a.right;
        }
    }
    // An empty tree records no path, so no miss is remembered.
    miss_valid_ = depth_ > 0;
    return nullptr;
}

anything_ptr TGeneral_Tree::WhereIsApproxMatch(const void* key) {
    MyYieldProcess();
    uint32_t at = froot;
    while (at) {
        Node& n = nd(at);
        // With the base ApproxCompare answering 0, a non-empty tree returns its root.
        const int32_t c = ApproxCompare(key, n.a.this_);
        if (c == 0) return &n.a;
        at = c < 0 ? n.a.left : n.a.right;
    }
    return nullptr;
}

// ---- walks ----

// In-order walk on a heap-allocated stack; visit(link) per node, after the
// node's right link has been taken.
template <class Visit>
void TGeneral_Tree::WalkInOrder(Visit&& visit) {
    if (!froot) return;
    std::vector<uint32_t> stack;
    stack.reserve(64);
    // While the walk is counted in walking_, events may neither add to nor clear the tree.
    const CountScope busy(walking_);
    uint32_t at = froot;
    while (at || !stack.empty()) {
        while (at) {
            stack.push_back(at);
            at = nd(at).a.left;
        }
        const uint32_t top = stack.back();
        stack.pop_back();
        // The right link is read before the visit, so the walk does not depend on what the visit
        // does to the node.
        at = nd(top).a.right;
        visit(top);
    }
}

void TGeneral_Tree::Traverse(const TDo_Something& aDo) {
    // Each walk clears the flag, and Insert and Clear set it, so callers can tell whether the tree
    // changed since the last walk.
    fTreeModified = false;
    if (!froot) return;
    // going is raised before each event, so an event sees its 1-based place in the walk.
    going = 0;
    WalkInOrder([&](uint32_t link) {
        ++going;
        MyYieldProcess();
        anything_ptr p = node(link);
        if (aDo) aDo(p);
    });
}

void TGeneral_Tree::Traverse() {
    const TDo_Something event = DoInOrderFunction;  // the event may replace itself
    Traverse(event);
}

void TGeneral_Tree::DeleteAll() {
    CheckNotWalking();
    if (froot) {
        // Deleting counts down: with 5 nodes, the first event sees going at 4 and the last at 0.
        going = counter;
        const TDo_Something event = DoDeletingFunction;
        try {
            WalkInOrder([&](uint32_t link) {
                --going;
                MyYieldProcess();
                anything_ptr p = node(link);
                if (event) event(p);
            });
        } catch (...) {
            blocks_.clear();
            used_ = 0;
            froot = nearest_find = 0;
            counter = 0;
            miss_valid_ = false;
            throw;
        }
    }
    // Only the node pool is freed; the data the nodes pointed to stays with the callers.
    blocks_.clear();
    used_ = 0;
    froot = nearest_find = 0;
    counter = 0;
    miss_valid_ = false;
    fReorderPtrArray.clear();
}

void TGeneral_Tree::Clear() {
    CheckNotWalking();
    fTreeModified = true;
    fBuiltPtrArray.clear();
    built_len = 0;
    DeleteAll();
}

int32_t TGeneral_Tree::BuildPtrArray(const TFilterItOut& aFilter, const TDo_Something& aDo) {
    built_len = 0;
    // Sized to the node count so that every kept item fits, then shrunk to built_len once the walk
    // is done.
    fBuiltPtrArray.assign(static_cast<size_t>(counter), nullptr);
    FilteredOut = aFilter;
    Traverse([&](anything_ptr& p) {
        if (aFilter && aFilter(p)) return;
        // Nodes without data and seed items never enter the array.
        if (!p || IsASeed(p->this_)) return;
        if (built_len < static_cast<int32_t>(fBuiltPtrArray.size()))
            fBuiltPtrArray[static_cast<size_t>(built_len++)] = p->this_;
    });
    fBuiltPtrArray.resize(static_cast<size_t>(built_len));
    if (aDo) {
        DoInOrderFunction = aDo;
        TraverseArray(fBuiltPtrArray);
    }
    return built_len;
}

// ---- sorting ----

void TGeneral_Tree::QuickSortPointers(void** a, int32_t L, int32_t R,
                                      const TCompare2FunctOfObject& compare) {
    // The recursion goes into the smaller part and loops on the larger; the
    // parts are disjoint, so the result is that of the plain recursion, with
    // a stack depth bounded by log2 of the length. The scans are also bounded
    // by L..R so an inconsistent comparison cannot run them off the array.
    while (L < R) {
        int32_t i = L, j = R;
        // A middle pivot keeps arrays that are already ordered, such as one filled in tree order,
        // out of the quadratic case.
        void* const pivot = a[L + (R - L) / 2];
        do {
            while (i < R && compare(a[i], pivot) < 0) ++i;
            while (j > L && compare(pivot, a[j]) < 0) --j;
            // Hoare partition: when the loop ends, L..j holds items not above the pivot and i..R
            // holds items not below it.
            if (i <= j) {
                std::swap(a[i], a[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - L < R - i) {
            if (L < j) QuickSortPointers(a, L, j, compare);
            L = i;
        } else {
            if (i < R) QuickSortPointers(a, i, R, compare);
            R = j;
        }
    }
}

void TGeneral_Tree::SortBuiltArray() {
    // Empty and one-item arrays are already sorted.
    if (fBuiltPtrArray.size() < 2) return;
    QuickSortPointers(fBuiltPtrArray.data(), 0, static_cast<int32_t>(fBuiltPtrArray.size()) - 1,
                      fCompareFunct);
}

void TGeneral_Tree::SortBuiltArray(const TCompare2FunctOfObject& aCompare) {
    SetCompareFunction(aCompare);
    SortBuiltArray();
}

void TGeneral_Tree::TraverseArray(const TTreeArrayOfPointer& arr) {
    going = 0;
    const TDo_Something event = DoInOrderFunction;
    const CountScope busy(walking_);
    for (void* item : arr) {
        ++going;
        // Null slots are counted in going but are not passed to the event.
        if (!item) continue;
        MyYieldProcess();
        // Each item is wrapped in the member current, so the pointer an event receives has no
        // links and is overwritten by the next item.
        current = anything{};
        current.this_ = item;
        anything_ptr p = &current;
        if (event) event(p);
    }
}

void TGeneral_Tree::TraverseArray(Tarray_of_anything_ptr& arr) {
    going = 0;
    const TDo_Something event = DoInOrderFunction;
    const CountScope busy(walking_);
    for (anything_ptr& item : arr) {
        ++going;
        if (!item) continue;
        MyYieldProcess();
        if (event) event(item);
    }
}

void TGeneral_Tree::TraverseReordering(const TCompare2FunctOfObject& aCompare,
                                       const TDo_Something& aDo) {
    // Sized to the node count. Traverse raises going before each event, so going - 1 is the node's
    // slot.
    fReorderPtrArray.assign(static_cast<size_t>(counter), nullptr);
    // Here the new comparison only sorts the array. The tree keeps the order it was built in, but
    // later insertions use the new comparison.
    SetCompareFunction(aCompare);
    Traverse([&](anything_ptr& p) {
        // A node without data leaves a null slot, which TraverseArray skips.
        if (p && p->this_ && going - 1 < static_cast<int32_t>(fReorderPtrArray.size()))
            fReorderPtrArray[static_cast<size_t>(going - 1)] = p->this_;
    });
    if (fReorderPtrArray.size() >= 2)
        QuickSortPointers(fReorderPtrArray.data(), 0, static_cast<int32_t>(fReorderPtrArray.size()) - 1,
                          fCompareFunct);
    DoInOrderFunction = aDo;
    TraverseArray(fReorderPtrArray);
}

void TGeneral_Tree::CopyFrom(TGeneral_Tree& other, bool ClearFirst, const TDo_Something& aDo,
                             bool ClearOtherAfter) {
    if (ClearFirst) Clear();
    // The copy is whatever aDo does with each of other's nodes, for example adding its data to
    // this tree. Only other is marked as walking, so such additions are allowed.
    other.DoInOrderFunction = aDo;
    other.Traverse();
    // Clearing other afterwards calls its deleting event for every node.
    if (ClearOtherAfter) other.Clear();
}

}  // namespace cv
