// The charts module's table (app/Modules.h), the one symbol the program
// looks up in encore-charts.so.

#include "app/Modules.h"
#include "app/ReportCharts.h"

extern "C" const encore::ChartsModule encoreChartsModule{ENCORE_VERSION, &encore::DrawReportCharts};
