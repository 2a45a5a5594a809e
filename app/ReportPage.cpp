/*
 * Renders the collected report data as text and puts it on disk: an HTML page that needs no other
 * file, a CSV, and one SVG per chart. The page is assembled in memory from sections that each
 * return their own HTML, and every output goes through WriteWhole, which swaps the finished file
 * into place. Shop, item, venue, scene and chart names pass through HtmlEscaped on the way in,
 * while the chart SVG is inserted as it is, being markup already.
 */
#include "app/ReportPage.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace encore {

// Works one input character at a time, so the ampersands it adds are not escaped again. Single
// quotes pass through unchanged, so an attribute value made with it must stand in double quotes.
std::string HtmlEscaped(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

namespace {

// --- files

// Writes `text` to a temporary file beside `file`, then renames it into place.
void WriteWhole(const std::filesystem::path& file, const std::string& text)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    // The same folder keeps the rename within one file system, which rename requires. For
    // out/report.html the pattern is out/.report.html.XXXXXX.
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw ReportError(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
    // mkstemp makes the file private; a page is as readable as any file the user writes.
    const mode_t mask = umask(0);
    // The mask can only be read by setting it, so the old one is put straight back. With a mask of
    // 022 the file ends up as 0644.
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* const stream = fdopen(fd, "wb");
    bool written = stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    // Kept now, since fclose or close can overwrite errno.
    const int error = errno;
    if (stream != nullptr) {
        // fclose stands first so that it runs even after a short write. It flushes the last
        // buffered bytes, so its result counts as part of the write, and it closes fd as well.
        written = std::fclose(stream) == 0 && written;
    } else {
        // Without a stream, fd still has to be closed here.
        close(fd);
    }
    // The rename is tried only after a complete write, so an existing file keeps its old content
    // until the new one can replace it whole.
    if (!written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        // Chosen before the temporary file is removed, because that call can change errno too.
        const int reason = written ? errno : error;
        std::remove(temporary.c_str());
        throw ReportError(fmt::format("cannot write {}: {}", file.string(), std::strerror(reason)));
    }
}

// 3725.4 seconds round to 3725 and print as 1:02:05. Hours do not wrap at 24: 108000 seconds print
// as 30:00:00.
std::string Clock(double seconds)
{
    const auto total = static_cast<int64_t>(std::llround(seconds));
    return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

std::string Grouped(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    // Goes from right to left, so that an inserted space does not shift the positions still to
    // come: 1234567 is cut at 4 and then at 1, giving 1 234 567. Stopping before 0 keeps 123456
    // from getting a leading space. The sign is left out until the end so that it is not counted
    // as a digit.
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), " ");
    return value < 0 ? "-" + digits : digits;
}

// --- the page's parts

std::string Summary(const ReportData& data)
{
    // Level, coins held and fans are those of the last minute, while earned and spent are summed
    // over all minutes. Without any minute a default row stands in.
    const ReportMinute last = data.minutes.empty() ? ReportMinute{} : data.minutes.back();
    int64_t earned = 0, spent = 0;
    for (const ReportMinute& minute : data.minutes) {
        earned += minute.income + minute.taps + minute.tickets + minute.rewards;
        spent += minute.purchases;
    }
    return fmt::format(
        "<p>{} hours of play by the <b>{}</b> player (seed {}), scene <code>{}</code>.</p>\n"
        "<table class=\"facts\"><tr><th>Level</th><td>{}</td></tr><tr><th>Coins held</th><td>{}</td></tr>"
        "<tr><th>Coins earned</th><td>{}</td></tr><tr><th>Coins spent</th><td>{}</td></tr>"
        "<tr><th>Fans</th><td>{}</td></tr><tr><th>Purchases</th><td>{}</td></tr></table>\n",
        data.options.hours, ReportPlayerName(data.options.player), data.options.seed,
        HtmlEscaped(data.options.scene.filename().string()), last.level, Grouped(last.coins), Grouped(earned),
        Grouped(spent), Grouped(last.fans), data.purchases.size());
}

}  // namespace

namespace {

std::string EventTable(const ReportData& data)
{
    // The cells are finished HTML, but the time stays a number so that the rows can be sorted by
    // it.
    struct Row {
        double seconds;
        std::string cells;
    };
    std::vector<Row> rows;
    for (const ReportPurchase& p : data.purchases) {
        // The last cell stays blank when the purchase carries no level above 0.
        const std::string level = p.levelAfter > 0 ? fmt::format("level {}", p.levelAfter) : "";
        rows.push_back(
            {p.seconds,
             fmt::format("<td>{}</td><td>{}</td><td>{}</td><td class=\"n\">{}</td><td>{}</td>",
                         HtmlEscaped(p.shop), HtmlEscaped(p.item), p.action, Grouped(p.price), level)});
    }
    for (const ReportVenue& v : data.venues)
        rows.push_back(
            {v.seconds, fmt::format("<td>Venues</td><td>{}</td><td>moved in</td><td></td><td></td>",
                                    HtmlEscaped(v.venue))});
    // Merges the two lists by time. Being stable, it keeps a purchase ahead of a venue at the same
    // second, and equal purchases in the order they were recorded.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.seconds < b.seconds; });
    std::string html =
        "<h2>Purchases and venues</h2>\n<div class=\"wide\"><table id=\"events\"><thead><tr><th>Game "
        "time</th><th>Shop</th>"
        "<th>Item</th><th>What</th><th>Price</th><th>Now</th></tr></thead><tbody>\n";
    for (const Row& row : rows)
        html += fmt::format("<tr><td>{}</td>{}</tr>\n", Clock(row.seconds), row.cells);
    // Six columns: the time and the five cells of a row.
    if (rows.empty()) html += "<tr><td colspan=\"6\">nothing bought</td></tr>\n";
    return html + "</tbody></table></div>\n";
}

std::string LevelTable(const ReportData& data)
{
    std::string html =
        "<h2>Levels</h2>\n<table><thead><tr><th>Level</th><th>Reached</th><th>Took</th></tr></"
        "thead><tbody>\n";
    for (const ReportLevel& level : data.levels) {
        // A level reached at 90 and left at 3690 seconds took 1:00:00. A level without a leaving
        // time is the one play ended on.
        const std::string took = level.left ? Clock(*level.left - level.reached) : "still playing";
        html += fmt::format("<tr><td>{}</td><td>{}</td><td>{}</td></tr>\n", level.level, Clock(level.reached),
                            took);
    }
    return html + "</tbody></table>\n";
}

std::string OfferTable(const ReportData& data)
{
    const ReportOffers& o = data.offers;
    return fmt::format(
        "<h2>Offers</h2>\n<table><tbody><tr><th>Offers that came</th><td>{}</td></tr>"
        "<tr><th>Taken</th><td>{}</td></tr><tr><th>Quizzes</th><td>{}</td></tr>"
        "<tr><th>Answered right</th><td>{}</td></tr></tbody></table>\n",
        o.came, o.taken, o.quizzes, o.answeredRight);
}

std::string WelcomeBackTable(const ReportData& data)
{
    std::string html =
        "<h2>Reward for time away</h2>\n<p>What the game offers at the next start after these absences, from "
        "the "
        "state at the end of play.</p>\n<table><thead><tr><th>Away</th><th>Reward</th></tr></thead><tbody>\n";
    for (const ReportWelcomeBack& back : data.welcomeBack) {
        // Whole hours are shown as hours and the rest in minutes: 120 becomes 2 h, 90 stays 90
        // min.
        const std::string away = back.minutesAway % 60 == 0 ? fmt::format("{} h", back.minutesAway / 60)
                                                            : fmt::format("{} min", back.minutesAway);
        // A missing reward reads as no offer, which differs from a reward of 0 coins.
        html += fmt::format("<tr><td>{}</td><td class=\"n\">{}</td></tr>\n", away,
                            back.reward ? Grouped(*back.reward) + " coins" : "no offer");
    }
    return html + "</tbody></table>\n";
}

// The svg rule relies on DrawChart having removed the fixed width and height. Wide tables scroll
// inside their own box on a screen and are shown in full on paper.
constexpr std::string_view kStyle = R"(
body { font-family: "DejaVu Sans", sans-serif; color: #1e1e1e; margin: 0 auto; max-width: 56em; padding: 0 1em 2em; }
h1 { font-size: 1.5em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
svg { width: 100%; height: auto; display: block; margin: 1em 0; break-inside: avoid; }
table { border-collapse: collapse; margin: 0.5em 0; }
th, td { border-bottom: 1px solid #ccc; padding: 0.25em 0.7em; text-align: left; }
td.n { text-align: right; font-variant-numeric: tabular-nums; }
.wide { overflow-x: auto; }
@media print { body { max-width: none; } .wide { overflow: visible; } tr { break-inside: avoid; } }
)";

}  // namespace

void WriteReportPage(const ReportData& data, const std::vector<ReportChart>& charts,
                     const std::filesystem::path& file)
{
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    // The style is an argument and not part of the format string, so its braces are not taken for
    // fields; the chart SVG below is passed the same way.
    html += fmt::format(
        "<title>Encore balance report: {} h, {} player</title>\n<style>{}</style>\n</head>\n<body>\n",
        data.options.hours, ReportPlayerName(data.options.player), kStyle);
    html += "<h1>Encore balance report</h1>\n";
    html += Summary(data);
    for (const ReportChart& chart : charts)
        html += fmt::format("<h2>{}</h2>\n{}\n", HtmlEscaped(chart.title), chart.svg);
    html += EventTable(data);
    html += LevelTable(data);
    html += OfferTable(data);
    html += WelcomeBackTable(data);
    html += "</body>\n</html>\n";
    // The disk is first touched here, with the page complete.
    WriteWhole(file, html);
}

void WriteReportCsv(const ReportData& data, const std::filesystem::path& file)
{
    // The names must stay in the order of the values below. All columns are numbers, so no quoting
    // is needed, and the first row is the first minute: the starting point that the charts add is
    // not here.
    std::string csv = "minute,coins,fans,level,income,taps,tickets,rewards,purchases\n";
    for (const ReportMinute& m : data.minutes)
        csv += fmt::format("{},{},{},{},{},{},{},{},{}\n", m.minute, m.coins, m.fans, m.level, m.income,
                           m.taps, m.tickets, m.rewards, m.purchases);
    WriteWhole(file, csv);
}

void WriteReportCharts(const std::vector<ReportChart>& charts, const std::filesystem::path& folder)
{
    // Puts back an XML declaration, since DrawChart cut it off and these files stand alone. The
    // folder must already exist, and a failure leaves the charts written before it in place.
    for (const ReportChart& chart : charts)
        WriteWhole(folder / (chart.file + ".svg"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + chart.svg + "\n");
}

}  // namespace encore
