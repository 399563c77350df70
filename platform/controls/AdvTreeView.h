// A headless model of the component pack's tree view: column captions and
// nodes in a tree, walked in node order (each node, then its children), with
// the colours the styled tree view sets. A node's texts come from the
// get-node-text event, which by default answers the texts the node was given.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/vcl/Controls.h"

namespace cv {

// The node record the walk hands over.
struct TAdvTreeViewVirtualNode {
    int32_t Index = 0;     // in node order
    int32_t Level = 0;     // 0 for a top node
    int32_t Children = 0;  // the number of its child nodes
    int32_t Id = 0;        // as AddNode answered it
};

enum TAdvTreeViewNodeTextMode : uint8_t { tmDrawing, tmEditing };

using TAdvTreeViewGetNodeTextEvent =
    std::function<void(TObject* sender, int32_t column, const TAdvTreeViewVirtualNode& node,
                       TAdvTreeViewNodeTextMode mode, std::u16string& text)>;

class TAdvTreeView : public TWinControl {
public:
    explicit TAdvTreeView(TComponent* owner = nullptr, std::u16string_view kind = u"TAdvTreeView");

    std::vector<std::u16string> Columns;  // the column captions

    // Adds a node under parent (-1: a top node) after its last child, with
    // a text per column; answers its id. An unknown parent adds a top node.
    int32_t AddNode(int32_t parent, std::vector<std::u16string> texts);
    // The nodes in node order.
    std::vector<TAdvTreeViewVirtualNode> NodesInOrder() const;
    // The text the node was given for the column; empty when none.
    std::u16string NodeText(int32_t id, int32_t column) const;

    TAdvTreeViewGetNodeTextEvent OnGetNodeText;
    // OnGetNodeText when set, else the node's own text.
    std::u16string GetNodeText(int32_t column, const TAdvTreeViewVirtualNode& node,
                               TAdvTreeViewNodeTextMode mode);

    TColor BorderColor = 0x808080;
    TColor HeaderFillColor = 0xFFFFFF;
    TColor HeaderFillColorTo = 0xFFFFFF;
    TColor FillColor = 0xFFFFFF;
    TColor HeaderFontColor = 0;
    TColor NodeFontColor = 0;
    TColor SelectedNodeFontColor = 0xFFFFFF;
    TColor SelectedNodeFillColor = 0x800000;

private:
    struct Node {
        int32_t parent = -1;
        std::vector<int32_t> children;
        std::vector<std::u16string> texts;
    };
    std::vector<Node> nodes_;
    std::vector<int32_t> tops_;
};

}  // namespace cv
