#include "app/Report.h"

#include <iostream>

#include "app/ReportPage.h"
#include "app/ReportPlay.h"

namespace encore {

std::string_view ReportPlayerName(ReportPlayer player)
{
    switch (player) {
        case ReportPlayer::Passive: return "passive";
        case ReportPlayer::Buyer: return "buyer";
        case ReportPlayer::Tapper: return "tapper";
    }
    return "buyer";
}

int RunReport(const ReportOptions& options)
{
    try {
        const ReportData data = PlayReport(options);
        WriteReportPage(data, options.out);
        if (!options.csv.empty()) WriteReportCsv(data, options.csv);
    } catch (const ReportError& error) {
        std::cerr << "encore: " << error.what() << '\n';
        return 1;
    }
    return 0;
}

}  // namespace encore
