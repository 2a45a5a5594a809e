#pragma once

// The balance report's outputs: one self-contained HTML page (charts as
// inline SVG, no script, nothing fetched) and a CSV of the minute series.
// Both are written to a temporary file renamed into place, so a failure
// leaves no partial file behind.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/ReportPlay.h"

namespace encore {

struct ReportChart {
    std::string file;  // the name of its SVG file, without ".svg"
    std::string title;
    std::string svg;  // an <svg> element that scales to its container's width
};

// `text` with the letters that HTML and SVG read as markup written as entities.
std::string HtmlEscaped(std::string_view text);

// Each throws ReportError when a file cannot be written.
void WriteReportPage(const ReportData& data, const std::vector<ReportChart>& charts,
                     const std::filesystem::path& file);
void WriteReportCsv(const ReportData& data, const std::filesystem::path& file);
// One SVG file per chart (coins.svg, earnings.svg, fans.svg, level.svg).
void WriteReportCharts(const std::vector<ReportChart>& charts, const std::filesystem::path& folder);

}  // namespace encore
