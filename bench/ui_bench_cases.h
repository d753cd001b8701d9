#pragma once
// The cases of ui_bench kept in files of their own.

namespace praxel {
class TPraxelmainfm;
}

// The import by headings of a long real document, and of a .doc, into new bid
// files of the window's personal library; withPeer: LibreOffice's own split of
// the long document beside it (ui_bench_import.cpp).
void TimeWordImport(praxel::TPraxelmainfm& window, bool withPeer);

// The generation through the window's commands, pairs times beside
// generate_bench (ui_bench_generate.cpp).
void TimeGenerationCommand(praxel::TPraxelmainfm& window, int pairs);
