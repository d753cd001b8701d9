// Library tree files of every layout, and subtree files (one NODE): whatever
// the reader keeps of a file is written again in the current layout, and that
// must read back whole and write the same bytes once more.

#include "store/Librarytreefile.h"
#include "store/Treenodes.h"
#include "support/FuzzSupport.h"

using namespace praxel;

namespace {

std::string Write(TTreeNodes& nodes)
{
    TRecordWriter out;
    TTreeFileWriter(out, {}).WriteTree(nodes);
    return out.Bytes();
}

void CheckWrittenReadsBack(TTreeNodes& nodes)
{
    const std::string written = Write(nodes);
    TTreeNodes again;
    TTreeFileReader reader(written, {});
    fuzz::Require(reader.ReadTree(again) == TTreeFileLayout::Binary, "a written tree is binary");
    fuzz::Require(!reader.Damaged(), "a written tree reads back whole");
    fuzz::Require(again.Count() == nodes.Count(), "a written tree keeps its nodes");
    fuzz::Require(Write(again) == written, "a written tree writes the same again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes = fuzz::Input(data, size);
    TTreeNodes tree;
    TTreeFileReader(bytes, {}).ReadTree(tree);
    CheckWrittenReadsBack(tree);

    TTreeNodes subtree;
    TTreeNode* top = subtree.Add(QString());
    TTreeFileReader(bytes, {}).ReadNode(top);
    CheckWrittenReadsBack(subtree);
    return 0;
}
