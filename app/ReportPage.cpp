#include "app/ReportPage.h"

#include <fmt/format.h>
#include <plplot/plstream.h>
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

namespace {

// --- files

// Writes `text` to a temporary file beside `file`, then renames it into place.
void WriteWhole(const std::filesystem::path& file, const std::string& text)
{
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) throw ReportError(fmt::format("cannot write {}: {}", file.string(), std::strerror(errno)));
    // mkstemp makes the file private; a page is as readable as any file the user writes.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    FILE* const stream = fdopen(fd, "wb");
    bool written = stream != nullptr && std::fwrite(text.data(), 1, text.size(), stream) == text.size();
    const int error = errno;
    if (stream != nullptr) {
        written = std::fclose(stream) == 0 && written;
    } else {
        close(fd);
    }
    if (!written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int reason = written ? errno : error;
        std::remove(temporary.c_str());
        throw ReportError(fmt::format("cannot write {}: {}", file.string(), std::strerror(reason)));
    }
}

std::string Escaped(std::string_view text)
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

std::string Clock(double seconds)
{
    const auto total = static_cast<int64_t>(std::llround(seconds));
    return fmt::format("{}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

std::string Grouped(int64_t value)
{
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(static_cast<size_t>(i), " ");
    return value < 0 ? "-" + digits : digits;
}

// --- charts, drawn by PLplot's SVG device

struct Rgb {
    int r, g, b;
};

struct Line {
    std::string name;
    std::vector<double> y;
    Rgb colour;
};

struct Chart {
    std::string title;
    std::string yLabel;
    std::vector<double> hours;  // the x of every point
    std::vector<Line> lines;
    std::vector<double> marks;  // game hours of purchases and unlocks
};

// Small in units with large letters, so that text stays readable when the
// chart shrinks to a phone's width.
constexpr int kChartWidth = 560;
constexpr int kChartHeight = 380;
constexpr Rgb kInk{30, 30, 30};
constexpr Rgb kMarkColour{150, 150, 150};

// A scale that starts at 0 and leaves room above the highest point for the
// legend.
double TopOf(const Chart& chart)
{
    double top = 0;
    for (const Line& line : chart.lines)
        for (const double y : line.y) top = std::max(top, y);
    return top > 0 ? top * 1.4 : 1;  // room for the legend
}

// Draws the chart and returns it as an <svg> element that scales to the
// page's width (PLplot writes a fixed size in points).
std::string DrawChart(const Chart& chart)
{
    char pattern[] = "/tmp/encore-chart-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) throw ReportError(fmt::format("cannot draw a chart: {}", std::strerror(errno)));
    close(fd);
    {
        plstream pls;
        pls.sdev("svg");
        pls.sfnam(pattern);
        pls.spage(0, 0, kChartWidth, kChartHeight, 0, 0);
        pls.scolbg(255, 255, 255);
        pls.scol0(1, kInk.r, kInk.g, kInk.b);
        pls.scol0(2, kMarkColour.r, kMarkColour.g, kMarkColour.b);
        for (size_t i = 0; i < chart.lines.size(); ++i) {
            const Rgb c = chart.lines[i].colour;
            pls.scol0(static_cast<PLINT>(3 + i), c.r, c.g, c.b);
        }
        pls.init();
        pls.schr(0, 1.35);
        pls.adv(0);
        pls.vpor(0.23, 0.97, 0.16, 0.95);
        const double right = chart.hours.empty() ? 1 : std::max(chart.hours.back(), 1.0 / 60);
        const double top = TopOf(chart);
        pls.wind(0, right, 0, top);
        pls.col0(2);
        for (const double mark : chart.marks) pls.join(mark, 0, mark, top * 0.05);
        pls.col0(1);
        pls.width(1);
        pls.syax(12, 0);  // whole numbers on the axis, never "x10^4"
        pls.box("bcnst", 0, 0, "bcnstv", 0, 0);
        pls.mtex("b", 3.0, 0.5, 0.5, "game time (hours)");
        pls.mtex("l", 7.4, 0.5, 0.5, chart.yLabel.c_str());  // clear of nine-digit numbers
        pls.width(2);
        std::vector<double> x = chart.hours;
        for (size_t i = 0; i < chart.lines.size(); ++i) {
            std::vector<double> y = chart.lines[i].y;
            pls.col0(static_cast<PLINT>(3 + i));
            pls.line(static_cast<PLINT>(std::min(x.size(), y.size())), x.data(), y.data());
        }

        // The legend, above the plot, one entry per line and one for the marks.
        const PLINT count = static_cast<PLINT>(chart.lines.size() + (chart.marks.empty() ? 0 : 1));
        std::vector<PLINT> options(static_cast<size_t>(count), PL_LEGEND_LINE);
        std::vector<PLINT> colours, styles(static_cast<size_t>(count), 1),
            textColours(static_cast<size_t>(count), 1);
        std::vector<PLFLT> widths;
        std::vector<const char*> texts;
        for (size_t i = 0; i < chart.lines.size(); ++i) {
            colours.push_back(static_cast<PLINT>(3 + i));
            widths.push_back(2);
            texts.push_back(chart.lines[i].name.c_str());
        }
        if (!chart.marks.empty()) {
            colours.push_back(2);
            widths.push_back(1);
            texts.push_back("purchase or unlock");
        }
        PLFLT legendWidth = 0, legendHeight = 0;
        pls.legend(&legendWidth, &legendHeight, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
                   PL_POSITION_TOP | PL_POSITION_INSIDE | PL_POSITION_LEFT, 0.02, 0.03, 0.07, 0, 1, 1,
                   std::max<PLINT>(1, count), 1, count, options.data(), 0.6, 1.15, 1.5, 0, textColours.data(),
                   texts.data(), nullptr, nullptr, nullptr, nullptr, colours.data(), styles.data(),
                   widths.data(), nullptr, nullptr, nullptr, nullptr);
    }
    std::ifstream file(pattern);
    std::stringstream text;
    text << file.rdbuf();
    std::remove(pattern);
    std::string svg = text.str();
    const size_t start = svg.find("<svg");
    if (start == std::string::npos)
        throw ReportError("cannot draw a chart: the plotting library wrote no SVG");
    svg.erase(0, start);
    for (const std::string_view attribute : {"width=\"", "height=\""}) {
        const size_t at = svg.find(attribute);
        const size_t end = svg.find('"', at + attribute.size());
        if (at != std::string::npos && end != std::string::npos) svg.erase(at, end + 1 - at);
    }
    svg.insert(4, fmt::format(" role=\"img\" aria-label=\"{}\"", Escaped(chart.title)));
    return svg;
}

std::vector<double> Hours(const ReportData& data)
{
    std::vector<double> hours{0};
    for (const ReportMinute& minute : data.minutes) hours.push_back(minute.minute / 60.0);
    return hours;
}

template <class Field>
std::vector<double> SeriesOf(const ReportData& data, double start, Field field)
{
    std::vector<double> values{start};
    for (const ReportMinute& minute : data.minutes) values.push_back(static_cast<double>(field(minute)));
    return values;
}

std::vector<double> Marks(const ReportData& data)
{
    std::vector<double> marks;
    for (const ReportPurchase& purchase : data.purchases) marks.push_back(purchase.seconds / 3600);
    for (const ReportVenue& venue : data.venues) marks.push_back(venue.seconds / 3600);
    return marks;
}

// --- the page's parts

std::string Summary(const ReportData& data)
{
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
        Escaped(data.options.scene.filename().string()), last.level, Grouped(last.coins), Grouped(earned),
        Grouped(spent), Grouped(last.fans), data.purchases.size());
}

}  // namespace

std::vector<ReportChart> DrawReportCharts(const ReportData& data)
{
    const std::vector<double> hours = Hours(data);
    const std::vector<double> marks = Marks(data);
    std::vector<ReportChart> charts;

    Chart coins{"Coins held", "coins", hours, {}, marks};
    coins.lines.push_back(
        {"coins held", SeriesOf(data, 0, [](const ReportMinute& m) { return m.coins; }), {204, 153, 0}});
    charts.push_back({"coins", coins.title, DrawChart(coins)});

    Chart earned{"Coins earned per minute, by source", "coins per minute", hours, {}, marks};
    earned.lines.push_back(
        {"income tick", SeriesOf(data, 0, [](const ReportMinute& m) { return m.income; }), {0, 114, 178}});
    earned.lines.push_back(
        {"taps", SeriesOf(data, 0, [](const ReportMinute& m) { return m.taps; }), {230, 159, 0}});
    earned.lines.push_back(
        {"fans' tickets", SeriesOf(data, 0, [](const ReportMinute& m) { return m.tickets; }), {0, 158, 115}});
    earned.lines.push_back(
        {"rewards", SeriesOf(data, 0, [](const ReportMinute& m) { return m.rewards; }), {204, 121, 167}});
    charts.push_back({"earnings", earned.title, DrawChart(earned)});

    Chart fans{"Fans", "fans", hours, {}, marks};
    fans.lines.push_back(
        {"fans", SeriesOf(data, 0, [](const ReportMinute& m) { return m.fans; }), {0, 114, 178}});
    charts.push_back({"fans", fans.title, DrawChart(fans)});

    Chart levels{"Level", "level", hours, {}, marks};
    levels.lines.push_back(
        {"level", SeriesOf(data, 1, [](const ReportMinute& m) { return m.level; }), {213, 94, 0}});
    charts.push_back({"level", levels.title, DrawChart(levels)});
    return charts;
}

namespace {

std::string EventTable(const ReportData& data)
{
    struct Row {
        double seconds;
        std::string cells;
    };
    std::vector<Row> rows;
    for (const ReportPurchase& p : data.purchases) {
        const std::string level = p.levelAfter > 0 ? fmt::format("level {}", p.levelAfter) : "";
        rows.push_back(
            {p.seconds, fmt::format("<td>{}</td><td>{}</td><td>{}</td><td class=\"n\">{}</td><td>{}</td>",
                                    Escaped(p.shop), Escaped(p.item), p.action, Grouped(p.price), level)});
    }
    for (const ReportVenue& v : data.venues)
        rows.push_back(
            {v.seconds,
             fmt::format("<td>Venues</td><td>{}</td><td>moved in</td><td></td><td></td>", Escaped(v.venue))});
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Row& a, const Row& b) { return a.seconds < b.seconds; });
    std::string html =
        "<h2>Purchases and venues</h2>\n<div class=\"wide\"><table id=\"events\"><thead><tr><th>Game "
        "time</th><th>Shop</th>"
        "<th>Item</th><th>What</th><th>Price</th><th>Now</th></tr></thead><tbody>\n";
    for (const Row& row : rows)
        html += fmt::format("<tr><td>{}</td>{}</tr>\n", Clock(row.seconds), row.cells);
    if (rows.empty()) html += "<tr><td colspan=\"6\">nothing bought</td></tr>\n";
    return html + "</tbody></table></div>\n";
}

std::string LevelTable(const ReportData& data)
{
    std::string html =
        "<h2>Levels</h2>\n<table><thead><tr><th>Level</th><th>Reached</th><th>Took</th></tr></"
        "thead><tbody>\n";
    for (const ReportLevel& level : data.levels) {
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
        const std::string away = back.minutesAway % 60 == 0 ? fmt::format("{} h", back.minutesAway / 60)
                                                            : fmt::format("{} min", back.minutesAway);
        html += fmt::format("<tr><td>{}</td><td class=\"n\">{}</td></tr>\n", away,
                            back.reward ? Grouped(*back.reward) + " coins" : "no offer");
    }
    return html + "</tbody></table>\n";
}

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
    html += fmt::format(
        "<title>Encore balance report: {} h, {} player</title>\n<style>{}</style>\n</head>\n<body>\n",
        data.options.hours, ReportPlayerName(data.options.player), kStyle);
    html += "<h1>Encore balance report</h1>\n";
    html += Summary(data);
    for (const ReportChart& chart : charts)
        html += fmt::format("<h2>{}</h2>\n{}\n", Escaped(chart.title), chart.svg);
    html += EventTable(data);
    html += LevelTable(data);
    html += OfferTable(data);
    html += WelcomeBackTable(data);
    html += "</body>\n</html>\n";
    WriteWhole(file, html);
}

void WriteReportCsv(const ReportData& data, const std::filesystem::path& file)
{
    std::string csv = "minute,coins,fans,level,income,taps,tickets,rewards,purchases\n";
    for (const ReportMinute& m : data.minutes)
        csv += fmt::format("{},{},{},{},{},{},{},{},{}\n", m.minute, m.coins, m.fans, m.level, m.income,
                           m.taps, m.tickets, m.rewards, m.purchases);
    WriteWhole(file, csv);
}

void WriteReportCharts(const std::vector<ReportChart>& charts, const std::filesystem::path& folder)
{
    for (const ReportChart& chart : charts)
        WriteWhole(folder / (chart.file + ".svg"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + chart.svg + "\n");
}

}  // namespace encore
