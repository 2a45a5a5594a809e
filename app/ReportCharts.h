#pragma once

// The balance report's charts, drawn by PLplot's SVG device. They live in the
// report's charts module (app/Modules.h), so that only `encore report` loads
// the plotting library.

#include <vector>

#include "app/ReportPage.h"

namespace encore {

// Coins held, coins earned per minute by source, fans and level, over game
// time. Throws ReportError when a chart cannot be drawn.
std::vector<ReportChart> DrawReportCharts(const ReportData& data);

}  // namespace encore
