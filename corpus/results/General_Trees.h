// Unit General_Trees: the ordered tree of untyped data pointers under every
// working tree of the word-list, index, dadezidance and key-word engines.
//
// The tree keeps its items ordered by a comparison method, reports an equal
// item through the found-match event, reports added, walked and deleted nodes
// through events that default to its own virtual slots, and walks in order.
// It owns its nodes, never the data they point to.
//
// Inside, the tree is an AVL tree over a pool of nodes addressed by 32-bit
// indexes (blocks of nodes, so node addresses stay valid while the tree grows
// and no node is allocated on its own). Its depth stays logarithmic, so no
// walk can run out of room: the message "lopsided data: stack overflow in
// Tree" (TreeStackOverflow) is kept for callers that report it, but no input
// raises it.
//
// Yields: MyYieldProcess once per insertion, once per look-up and once per
// node walked (walks, deleting, array traversals).
//
// Events must not add to, clear or free the tree they are called from (adding
// or clearing raises EListError). The destructor calls
// only the base's deleting slot: a descendant whose Do_Deleting frees data
// calls Clear in its own destructor.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/identity/basic_types.h"

namespace cv {

// One node: the item's data and its links. Links are pool indexes + 1 (0 is
// no link); callers read `this_` only.
struct anything {
    void* this_ = nullptr;
    uint32_t left = 0;
    uint32_t right = 0;
};
using anything_ptr = anything*;

using TTreeArrayOfPointer = std::vector<void*>;
using Tarray_of_anything_ptr = std::vector<anything_ptr>;

using TDo_Something = std::function<void(anything_ptr& item)>;
using TFilterItOut = std::function<bool(anything_ptr& item)>;

// "lopsided data: stack overflow in Tree"
extern const char16_t* const TreeStackOverflow;

class TGeneral_Tree {
public:
    // aCompare empty: a comparison that always answers 0 is installed.
    explicit TGeneral_Tree(TCompare2FunctOfObject aCompare = {});
    virtual ~TGeneral_Tree();  // deletes every node
    TGeneral_Tree(const TGeneral_Tree&) = delete;
    TGeneral_Tree& operator=(const TGeneral_Tree&) = delete;

    // ---- the seven virtual slots, in slot order ----
    virtual int32_t ApproxCompare(const void* a, const void* b);  // base: 0
    virtual bool IsASeed(const void* item);                       // base: false
    virtual void Do_Found_Match(anything_ptr& item);
    virtual void Do_Added_One(anything_ptr& item);
    virtual void Do_In_Order(anything_ptr& item);
    virtual void Do_Deleting(anything_ptr& item);
    // No working tree plants seed words: overrides do nothing.
    virtual void Seed_Tree();

    void Clear();

    // Inserts item.this_; the new node, or nullptr (found-match event called
    // with the stored node) when an equal item is stored.
    anything_ptr Add_OnePtr(const anything& item);
    bool Add_One(const anything& item);
    // As Add_One, starting where the last WhereIs missed: when the tree is
    // unchanged since and the item belongs in the gap that search found, it
    // is hung there without a descent from the root; otherwise the descent
    // starts at the root.
    bool Add_One_To_Nearest(const anything& item);

    // The node whose item compares equal to key (sign of the full result), or
    // nullptr; records the last node visited in nearest_find.
    anything_ptr WhereIs(const void* key);
    // The same descent with ApproxCompare; records nothing.
    anything_ptr WhereIsApproxMatch(const void* key);

    void Traverse(const TDo_Something& aDo);
    void Traverse();  // with the in-order event

    // Fills BuiltArray in tree order with the data of the nodes the filter
    // keeps that are no seeds; returns their number. An assigned aDo becomes
    // the in-order event and is called over the array.
    int32_t BuildPtrArray(const TFilterItOut& aFilter, const TDo_Something& aDo);
    void SortBuiltArray();
    void SortBuiltArray(const TCompare2FunctOfObject& aCompare);  // aCompare stays

    void TraverseArray(const TTreeArrayOfPointer& arr);
    void TraverseArray(Tarray_of_anything_ptr& arr);
    // aCompare stays the comparison and aDo the in-order event.
    void TraverseReordering(const TCompare2FunctOfObject& aCompare, const TDo_Something& aDo);
    // aDo stays the in-order event of other.
    void CopyFrom(TGeneral_Tree& other, bool ClearFirst, const TDo_Something& aDo,
                  bool ClearOtherAfter);

    void Do_Nowt(anything_ptr& item);

    // The array sort: the quick sort of this unit (middle pivot), on L..R.
    static void QuickSortPointers(void** a, int32_t L, int32_t R,
                                  const TCompare2FunctOfObject& compare);

    // ---- properties ----
    const TTreeArrayOfPointer& BuiltArray() const { return fBuiltPtrArray; }
    bool TreeModified() const { return fTreeModified; }
    TFilterItOut FilteredOut;
    TDo_Something DoFoundMatchFunction;
    TDo_Something DoInOrderFunction;
    TDo_Something DoAddedOneFunction;
    TDo_Something DoDeletingFunction;
    const TCompare2FunctOfObject& CompareFunction() const { return fCompareFunct; }
    void SetCompareFunction(TCompare2FunctOfObject aCompare);
    anything_ptr Root();
    anything_ptr NearestFind() { return nearest_find ? node(nearest_find) : nullptr; }
    int32_t Count() const { return counter; }
    int32_t Going() const { return going; }
    int32_t BuiltLen() const { return built_len; }

protected:
    TTreeArrayOfPointer fBuiltPtrArray;
    TTreeArrayOfPointer fReorderPtrArray;
    int32_t built_len = 0;
    bool fTreeModified = false;
    TCompare2FunctOfObject fCompareFunct;
    int32_t counter = 0;
    int32_t going = 0;
    anything current;

private:
    struct Node {
        anything a;
        int8_t balance = 0;  // height(right) - height(left)
    };
    static constexpr uint32_t kBlockBits = 10;
    static constexpr uint32_t kBlockSize = 1u << kBlockBits;

    Node& nd(uint32_t link) { return blocks_[(link - 1) >> kBlockBits][(link - 1) & (kBlockSize - 1)]; }
    anything_ptr node(uint32_t link) { return &nd(link).a; }
    uint32_t NewNode(const anything& item);
    anything_ptr Insert(const anything& item, bool fromNearest);
    void Rebalance(size_t depth);
    uint32_t& Link(uint32_t x, int side);  // side < 0: left
    uint32_t Lift(uint32_t x, int side);
    template <class Visit>
    void WalkInOrder(Visit&& visit);
    void DeleteAll();
    void CheckNotWalking() const;
    void FoundMatch(anything_ptr p);
    [[noreturn]] static void ThrowTooDeep();

    std::vector<std::unique_ptr<Node[]>> blocks_;
    uint32_t used_ = 0;  // nodes taken from the pool
    uint32_t froot = 0;
    uint32_t nearest_find = 0;

    // The path of the last descent (links, and the side taken below each).
    // An AVL tree of 2^31 nodes is at most 45 levels high.
    static constexpr size_t kMaxHeight = 64;
    void Step(uint32_t link, int side) {
        if (depth_ >= kMaxHeight) [[unlikely]]
            ThrowTooDeep();
        path_[depth_] = link;
        dirs_[depth_++] = static_cast<int8_t>(side);
    }
    std::array<uint32_t, kMaxHeight> path_{};
    std::array<int8_t, kMaxHeight> dirs_{};
    size_t depth_ = 0;
    // The gap where the last WhereIs missed, valid while miss_valid_.
    bool miss_valid_ = false;
    uint32_t miss_low_ = 0;   // nearest node below the gap (0: none)
    uint32_t miss_high_ = 0;  // nearest node above the gap (0: none)
    int walking_ = 0;
};

}  // namespace cv
