/*
 * Keeps the tree's nodes in one vector indexed by id, each with its parent, child ids and column
 * texts, and lists the top nodes separately. NodesInOrder walks them depth first into flat
 * records, and GetNodeText lets the event rewrite a node's stored text.
 */
#include "platform/controls/AdvTreeView.h"

namespace cv {

TAdvTreeView::TAdvTreeView(TComponent* owner, std::u16string_view kind)
    : TWinControl(owner, kind) {}

int32_t TAdvTreeView::AddNode(int32_t parent, std::vector<std::u16string> texts) {
    const int32_t id = static_cast<int32_t>(nodes_.size());
    // A parent id not yet added, including the new id itself, makes a top node, so a node can
    // never become its own ancestor.
    if (parent < 0 || parent >= id) parent = -1;
    nodes_.push_back({parent, {}, std::move(texts)});
    (parent < 0 ? tops_ : nodes_[static_cast<size_t>(parent)].children).push_back(id);
    return id;
}

std::vector<TAdvTreeViewVirtualNode> TAdvTreeView::NodesInOrder() const {
    std::vector<TAdvTreeViewVirtualNode> out;
    out.reserve(nodes_.size());
    // An explicit stack of (id, level): a deep tree never exhausts the call
    // stack.
    std::vector<std::pair<int32_t, int32_t>> stack;
    // Pushing in reverse leaves the first top node on top of the stack, so the nodes come out in
    // the order they were added.
    for (auto it = tops_.rbegin(); it != tops_.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
        const auto [id, level] = stack.back();
        stack.pop_back();
        const auto& children = nodes_[static_cast<size_t>(id)].children;
        // Index is the node's position in out: with top nodes A and B, and C under A, A is 0, C is
        // 1 at level 1, and B is 2.
        out.push_back({static_cast<int32_t>(out.size()), level,
                       static_cast<int32_t>(children.size()), id});
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, level + 1});
    }
    return out;
}

std::u16string TAdvTreeView::NodeText(int32_t id, int32_t column) const {
    if (id < 0 || id >= static_cast<int32_t>(nodes_.size())) return {};
    const auto& texts = nodes_[static_cast<size_t>(id)].texts;
    return column >= 0 && column < static_cast<int32_t>(texts.size())
               ? texts[static_cast<size_t>(column)]
               : std::u16string();
}

std::u16string TAdvTreeView::GetNodeText(int32_t column, const TAdvTreeViewVirtualNode& node,
                                         TAdvTreeViewNodeTextMode mode) {
    std::u16string text = NodeText(node.Id, column);
    // The text starts as the stored one, so an event that leaves it unchanged still answers the
    // node's own text.
    if (OnGetNodeText) OnGetNodeText(this, column, node, mode, text);
    return text;
}

}  // namespace cv
