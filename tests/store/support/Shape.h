#pragma once

// Writes a node tree in one line for comparisons in tests: "A(B,C(D)),E", or
// with images "A 10(B 4,C 13(D 14)),E 37".

#include "store/Treenodes.h"

#include <functional>
#include <string>

namespace praxel::test {

enum class ShapeImages { Without, With };

inline std::string Shape(const TTreeNodes& tree, ShapeImages images = ShapeImages::Without)
{
    std::function<std::string(const TTreeNode*)> node = [&](const TTreeNode* n) {
        std::string out = n->Text().toStdString();
        if (images == ShapeImages::With)
            out += " " + std::to_string(n->ImageIndex());
        if (n->Count() == 0)
            return out;
        out += "(";
        for (int i = 0; i < n->Count(); ++i)
            out += (i ? "," : "") + node(n->Item(i));
        return out + ")";
    };
    std::string out;
    for (int i = 0; i < tree.TopCount(); ++i)
        out += (i ? "," : "") + node(tree.TopItem(i));
    return out;
}

}  // namespace praxel::test
