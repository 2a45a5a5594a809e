#pragma once

// The balance report's outputs: one self-contained HTML page (charts as
// inline SVG, no script, nothing fetched) and a CSV of the minute series.
// Both are written to a temporary file renamed into place, so a failure
// leaves no partial file behind.

#include <filesystem>

#include "app/ReportPlay.h"

namespace encore {

// Throw ReportError when the file cannot be written.
void WriteReportPage(const ReportData& data, const std::filesystem::path& file);
void WriteReportCsv(const ReportData& data, const std::filesystem::path& file);

}  // namespace encore
