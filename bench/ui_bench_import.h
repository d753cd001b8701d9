#pragma once

namespace praxel {
class TPraxelmainfm;
}

// The import by headings of a long real document into a new bid file of the
// window's personal library (ui_bench_import.cpp).
void TimeWordImport(praxel::TPraxelmainfm& window);
