/*
 * Runs the balance report from its options to its files and turns failures into an exit status.
 * RunReport puts the quick checks first: the output folders, then the charts module, and only then
 * the game, whose data feeds both the charts and the written files.
 */
#include "app/Report.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/Modules.h"
#include "app/ReportPage.h"
#include "app/ReportPlay.h"

namespace encore {

std::string_view ReportPlayerName(ReportPlayer player)
{
    switch (player) {
        case ReportPlayer::Passive:
            return "passive";
        case ReportPlayer::Buyer:
            return "buyer";
        case ReportPlayer::Tapper:
            return "tapper";
    }
    return "buyer";
}

namespace {

// Fails before a long game is played for a page that could not be written.
void CheckWritable(const std::filesystem::path& file)
{
    // An empty path is an output that was not asked for.
    if (file.empty()) return;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string probe = (folder / ".encore-report-XXXXXX").string();
    // Creates a real file, as WriteWhole will do later in the same folder. mkstemp fills in the
    // X's, so probe then holds the name to unlink.
    const int fd = mkstemp(probe.data());
    if (fd < 0) throw ReportError(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
    close(fd);
    unlink(probe.c_str());
}

}  // namespace

int RunReport(const ReportOptions& options)
{
    try {
        for (const std::filesystem::path& file : {options.out, options.csv, options.script})
            CheckWritable(file);
        // Only the folder is tested, so one file name answers for every chart.
        if (!options.charts.empty()) CheckWritable(options.charts / "coins.svg");
        const ChartsModule& chartsModule = LoadChartsModule();
        const ReportData data = PlayReport(options);
        const std::vector<ReportChart> charts = chartsModule.drawCharts(data);
        // The files are written one after another: when the CSV fails, the page is already in
        // place and the status is still 1.
        WriteReportPage(data, charts, options.out);
        if (!options.csv.empty()) WriteReportCsv(data, options.csv);
        if (!options.charts.empty()) WriteReportCharts(charts, options.charts);
    } catch (const ReportError& error) {
        std::cerr << "encore: " << error.what() << '\n';
        return 1;
    } catch (const ModuleError& error) {
        std::cerr << "encore: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace encore
